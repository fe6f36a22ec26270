import { describe, expect, it } from 'vitest'
import { closeDelay, isBlankClick, scrollCorrection, type ClickFacts, type Press } from './inlineDetail'

function workspace() {
  document.body.innerHTML = `
    <main data-inline-detail-scope>
      <div class="blank"><span class="text">note</span></div>
      <div data-week-column><div class="column-body"></div></div>
      <button type="button"><span class="icon">+</span></button>
      <li data-todo-id="4"><span class="title">t</span></li>
    </main>`
  const at = (selector: string) => document.querySelector(selector)!
  return at
}

describe('a plain click into blank space', () => {
  const at = workspace()
  const press = (target: Element, fields: Partial<Press> = {}): Press => ({
    target,
    x: 10,
    y: 10,
    button: 0,
    ...fields,
  })
  const click = (target: Element, fields: Partial<ClickFacts> = {}): ClickFacts => ({
    target,
    x: 10,
    y: 10,
    detail: 1,
    selectedText: '',
    busy: false,
    dialogOpen: false,
    ...fields,
  })

  it.each([
    ['a still click on blank space', press(at('.blank')), click(at('.blank')), true],
    ['a click on plain text', press(at('.text')), click(at('.text')), true],
    ['movement of exactly 4 px', press(at('.blank')), click(at('.blank'), { x: 14 }), true],
    ['movement of 5 px', press(at('.blank')), click(at('.blank'), { y: 15 }), false],
    ['press and release on different elements', press(at('.text')), click(at('.blank')), false],
    ['no press seen', null, click(at('.blank')), false],
    ['the secondary button', press(at('.blank'), { button: 2 }), click(at('.blank')), false],
    ['the second click of a double-click', press(at('.blank')), click(at('.blank'), { detail: 2 }), false],
    ['selected text', press(at('.blank')), click(at('.blank'), { selectedText: 'no' }), false],
    ['a busy detail', press(at('.blank')), click(at('.blank'), { busy: true }), false],
    ['an open dialog', press(at('.blank')), click(at('.blank'), { dialogOpen: true }), false],
    ['inside a button', press(at('.icon')), click(at('.icon')), false],
    ['on a todo', press(at('.title')), click(at('.title')), false],
  ])('%s → %s', (_name, down, up, expected) => {
    expect(isBlankClick(down, up)).toBe(expected)
  })

  it('waits 240 ms in a week column only', () => {
    expect(closeDelay(at('.column-body'))).toBe(240)
    expect(closeDelay(at('.blank'))).toBe(0)
  })
})

describe('keeping the frame in view', () => {
  it.each([
    [100, 800, 0],
    [20, 800, 0],
    [5, 800, -15],
    [560, 800, 0],
    [700, 800, 140],
    [100, 200, 80],
  ])('top %d in a window of %d scrolls by %d', (top, height, expected) => {
    expect(scrollCorrection(top, height)).toBe(expected)
  })
})
