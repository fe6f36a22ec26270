// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { popoverPosition } from './popoverPosition'

const viewport = { width: 1280, height: 800 }
const popover = { width: 300, height: 400 }

describe('quick theme pop-over placement', () => {
  it.each([
    [
      'under the button, right-aligned, 8 px below',
      { top: 10, left: 1200, width: 36, height: 36 },
      { top: 54, left: 936 },
    ],
    [
      'above when there is no room below',
      { top: 700, left: 1200, width: 36, height: 36 },
      { top: 292, left: 936 },
    ],
    ['12 px from the left edge', { top: 10, left: 20, width: 36, height: 36 }, { top: 54, left: 12 }],
  ])('%s', (_, button, expected) => {
    expect(popoverPosition(button, popover, viewport)).toEqual(expected)
  })

  it('keeps 12 px from the bottom when it fits neither below nor above', () => {
    expect(
      popoverPosition({ top: 300, left: 600, width: 36, height: 36 }, { width: 300, height: 700 }, viewport),
    ).toEqual({
      top: 88,
      left: 336,
    })
  })
})
