import { mount } from '@vue/test-utils'
import type { VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { currentLanguage, i18n, setLanguage } from '@/core/i18n'
import LanguageMenu from './LanguageMenu.vue'
import { until } from '@/testing/until'

let menu: VueWrapper

function mountMenu() {
  menu = mount(LanguageMenu, { attachTo: document.body, global: { plugins: [i18n] } })
  return menu
}

const trigger = () => menu.get('[data-testid="sign-in-language"]')
const list = () => menu.find('[data-testid="sign-in-language-menu"]')
const focusedCode = () => (document.activeElement as HTMLElement).dataset.testid
/** "flag name", as a person reads an entry or the button. */
const shownAs = (element: Pick<VueWrapper, 'get'>) =>
  `${element.get('.flag').text()} ${element.get('.language-name').text()}`

async function openMenu() {
  await trigger().trigger('click')
}

describe('the sign-in language menu', () => {
  beforeEach(async () => {
    localStorage.clear()
    await setLanguage('zh')
  })

  afterEach(async () => {
    menu.unmount()
    await setLanguage('zh')
  })

  it('lists the six languages in menu order, each with its flag', async () => {
    mountMenu()
    expect(list().exists()).toBe(false)
    await openMenu()
    expect(trigger().attributes('aria-expanded')).toBe('true')
    expect(list().findAll('[role="menuitemradio"]').map(shownAs)).toEqual([
      '🇨🇳 简体中文',
      '🇹🇼 繁體中文',
      '🇺🇸 English',
      '🇯🇵 日本語',
      '🇪🇸 Español',
      '🇰🇷 한국어',
    ])
  })

  it('a choice makes the language current and stored, closes the menu and returns focus', async () => {
    mountMenu()
    await openMenu()
    await menu.get('[data-testid="language-en"]').trigger('click')
    expect(list().exists()).toBe(false)
    expect(document.activeElement).toBe(trigger().element)
    await until(() => expect(currentLanguage.value).toBe('en'))
    expect(localStorage.getItem('qz-lang')).toBe('en')
    expect(shownAs(trigger())).toBe('🇺🇸 English')
  })

  it.each([
    ['ko', '🇰🇷 한국어'],
    // A stored code without a catalogue shows the fallback texts.
    ['xx', '🇨🇳 简体中文'],
  ])('with the language %s the button and the checked entry name %s', async (code, shown) => {
    await setLanguage(code)
    mountMenu()
    expect(shownAs(trigger())).toBe(shown)
    await openMenu()
    expect(list().findAll('[aria-checked="true"]').map(shownAs)).toEqual([shown])
  })

  it.each([
    [[], 'language-en'],
    [['ArrowDown'], 'language-ja'],
    [['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown'], 'language-zh'],
    [['ArrowUp', 'ArrowUp', 'ArrowUp'], 'language-ko'],
    [['Home'], 'language-zh'],
    [['End'], 'language-ko'],
  ])('opened by keyboard on English, keys %j focus %s', async (keys, expected) => {
    await setLanguage('en')
    mountMenu()
    await trigger().trigger('keydown', { key: 'ArrowDown' })
    await until(() => expect(focusedCode()).toBe('language-en'))
    for (const key of keys) await list().trigger('keydown', { key })
    expect(focusedCode()).toBe(expected)
  })

  it.each([
    ['Escape', () => list().trigger('keydown', { key: 'Escape' }), true],
    ['Tab', () => list().trigger('keydown', { key: 'Tab' }), false],
    [
      'a press outside',
      () => document.body.dispatchEvent(new Event('pointerdown', { bubbles: true })),
      false,
    ],
  ])('%s closes the menu without changing the language', async (_name, dismiss, focusReturns) => {
    mountMenu()
    await openMenu()
    await until(() => expect(focusedCode()).toBe('language-zh'))
    await dismiss()
    await menu.vm.$nextTick()
    expect(list().exists()).toBe(false)
    expect(trigger().attributes('aria-expanded')).toBe('false')
    expect(document.activeElement === trigger().element).toBe(focusReturns)
    expect([currentLanguage.value, localStorage.getItem('qz-lang')]).toEqual(['zh', null])
  })
})
