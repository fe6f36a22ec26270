// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { postponePlacement } from './placement'

const button = (top: number, left = 400) => ({ top, bottom: top + 28, left, right: left + 80 })

describe('the postpone menu', () => {
  it.each([
    ['opens under a button with room below', button(100), 800, { top: 132, left: 400, width: 224 }],
    [
      'opens upwards with less than 260 px below and more above',
      button(600),
      800,
      { bottom: 204, width: 224 },
    ],
    ['stays under when below is short but the larger side', button(220), 500, { top: 252 }],
    ['keeps inside the right edge', button(100, 1200), 800, { left: 1280 - 16 - 224 }],
  ])('%s', (_case, trigger, height, expected) => {
    expect(postponePlacement(trigger, { width: 1280, height })).toMatchObject(expected)
  })

  it('is never wider than 224 px, and narrower on a narrow window', () => {
    expect(postponePlacement(button(100, 20), { width: 240, height: 800 }).width).toBe(208)
  })
})
