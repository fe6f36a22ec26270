import { mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { isTypingTarget, useFirstView } from './useFirstView'

function host() {
  let firstView!: ReturnType<typeof useFirstView>
  const wrapper = mount(
    defineComponent({
      setup() {
        firstView = useFirstView()
        return () => h('div')
      },
    }),
    { attachTo: document.body },
  )
  return { wrapper, firstView }
}

afterEach(() => {
  document.body.innerHTML = ''
})

describe('the first automatic scroll of a visit', () => {
  it.each([
    ['runs when the user has not done anything yet', () => {}, 1],
    ['is dropped after the user scrolled the wheel', () => window.dispatchEvent(new WheelEvent('wheel')), 0],
    [
      'is dropped after a touch',
      () => document.body.dispatchEvent(new Event('touchstart', { bubbles: true })),
      0,
    ],
    [
      'is dropped after a click',
      () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })),
      0,
    ],
    [
      'is dropped after a key',
      () => document.body.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true })),
      0,
    ],
    [
      'is dropped while a field has the focus',
      () => {
        const field = document.createElement('input')
        document.body.append(field)
        field.focus()
      },
      0,
    ],
  ])('%s', (_name, meanwhile, calls) => {
    const { wrapper, firstView } = host()
    meanwhile()
    const scroll = vi.fn()
    firstView.run(scroll)
    expect(scroll).toHaveBeenCalledTimes(calls)
    wrapper.unmount()
  })

  it('happens at most once per visit', () => {
    const { wrapper, firstView } = host()
    const scroll = vi.fn()
    firstView.run(scroll)
    firstView.run(scroll)
    expect(scroll).toHaveBeenCalledTimes(1)
    wrapper.unmount()
  })

  it.each([
    ['textarea', true],
    ['select', true],
    ['input', true],
    ['button', false],
    ['div', false],
  ])('a focused %s counts as typing: %s', (tag, expected) => {
    expect(isTypingTarget(document.createElement(tag))).toBe(expected)
  })

  it('a checkbox does not count as typing', () => {
    const box = document.createElement('input')
    box.type = 'checkbox'
    expect(isTypingTarget(box)).toBe(false)
  })
})
