import { mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { until } from '@/testing/until'

beforeEach(() => {
  localStorage.clear()
  document.documentElement.lang = ''
  vi.resetModules()
})

async function freshI18n() {
  return import('./i18n')
}

describe('languages', () => {
  it('without a stored choice the page opens in zh with the document language zh-CN', async () => {
    const { readStoredLanguage, setLanguage, t } = await freshI18n()
    await setLanguage(readStoredLanguage())
    expect(document.documentElement.lang).toBe('zh-CN')
    expect(t('app.nav.record')).toBe('记录')
  })

  it('a key missing in the current language falls back to zh', async () => {
    const { i18n, setLanguage, t } = await freshI18n()
    await setLanguage('ko')
    i18n.global.mergeLocaleMessage('zh', { growthOnly: { title: '成长' } })
    expect([t('app.nav.record'), t('growthOnly.title'), document.documentElement.lang]).toEqual([
      '기록',
      '成长',
      'ko',
    ])
  })

  it('an unknown stored code shows the fallback texts', async () => {
    localStorage.setItem('qz-lang', 'xx')
    const { readStoredLanguage, setLanguage, t } = await freshI18n()
    await setLanguage(readStoredLanguage())
    expect(t('app.nav.todo')).toBe('待办')
  })

  it('fills named placeholders', async () => {
    const { setLanguage, t } = await freshI18n()
    await setLanguage('en')
    expect(t('app.communityUnread', { n: 3 })).toBe('Community, 3 unread updates')
  })

  it('a language menu choice is stored, the landing switch is not', async () => {
    const { setLanguage } = await freshI18n()
    await setLanguage('ja', { persist: true })
    expect(localStorage.getItem('qz-lang')).toBe('ja')
    await setLanguage('en')
    expect(localStorage.getItem('qz-lang')).toBe('ja')
  })

  it('a later choice wins over an earlier one still loading', async () => {
    const { currentLanguage, setLanguage } = await freshI18n()
    const slow = setLanguage('ja')
    const fast = setLanguage('zh')
    await Promise.all([slow, fast])
    expect(currentLanguage.value).toBe('zh')
  })

  it('a mounted view redraws its texts when the language changes, without a reload', async () => {
    const { i18n, setLanguage } = await freshI18n()
    const { useI18n } = await import('vue-i18n')
    const View = defineComponent({
      setup() {
        const { t } = useI18n()
        return () => h('span', t('app.settings'))
      },
    })
    await setLanguage('zh')
    const wrapper = mount(View, { global: { plugins: [i18n] } })
    expect(wrapper.text()).toBe('设置')
    await setLanguage('es')
    await wrapper.vm.$nextTick()
    expect(wrapper.text()).toBe('Ajustes')
  })
})

describe('texts fetched in parts', () => {
  it('a language brings the frame and sign-in texts first and the areas when a page asks', async () => {
    const { loadAreaTexts, setLanguage, t } = await freshI18n()
    await setLanguage('en')
    expect([t('app.nav.record'), t('quickButtons.addButton')]).toEqual(['Records', 'quickButtons.addButton'])
    await loadAreaTexts()
    expect(t('quickButtons.addButton')).toBe('+ Add')
  })

  it('a text asked for before its area came fetches the area', async () => {
    const { setLanguage, t } = await freshI18n()
    await setLanguage('ja')
    t('quickButtons.addButton')
    await until(() => expect(t('quickButtons.addButton')).not.toBe('quickButtons.addButton'))
  })

  it('once the areas were needed, a language chosen later brings its areas with it', async () => {
    const { loadAreaTexts, setLanguage, t } = await freshI18n()
    await setLanguage('zh')
    await loadAreaTexts()
    await setLanguage('es')
    expect([t('app.settings'), t('quickButtons.addButton')]).toEqual(['Ajustes', '+ Añadir'])
  })

  it('only the chosen language is fetched', async () => {
    const { i18n, setLanguage } = await freshI18n()
    await setLanguage('ko', { allAreas: true })
    expect(Object.keys(i18n.global.messages.value.zh ?? {})).toEqual([])
  })
})

describe('counted texts', () => {
  it.each([
    ['en', 'recordPage.summary.tagCount', { count: 1 }, '1 tag'],
    ['en', 'recordPage.summary.tagCount', { count: 2 }, '2 tags'],
    ['en', 'recordPage.activity', { count: 1, days: 3 }, '1 record today · 3-day streak'],
    ['en', 'analytics.ov.records', { n: 1 }, '1 record'],
    ['es', 'widget.recordsCount', { count: 1 }, '1 registro'],
    ['es', 'widget.recordsCount', { count: 5 }, '5 registros'],
    ['ja', 'widget.recordsCount', { count: 1 }, '1 件'],
    ['en', 'quickButtons.addButton', {}, '+ Add'],
    ['en', 'batchTodo.successCount', { count: 1 }, 'Created 1 task'],
    ['en', 'batchTodo.successCount', { count: 9 }, 'Created 9 tasks'],
    ['en', 'batchTodo.createCount', { count: 1 }, 'Create 1 task'],
    ['es', 'batchTodo.failedCount', { count: 1 }, ', 1 fallida'],
    ['es', 'batchTodo.failedCount', { count: 2 }, ', 2 fallidas'],
  ])('%s %s with %o reads %s', async (language, key, named, text) => {
    const { setLanguage, t } = await freshI18n()
    await setLanguage(language, { allAreas: true })
    expect(t(key, named)).toBe(text)
  })

  it('a number under another name picks the form through the count passed beside it', async () => {
    const { setLanguage, t } = await freshI18n()
    await setLanguage('en', { allAreas: true })
    expect(t('recordPage.summary.streak', { days: 1, count: 1 })).toBe('You have recorded 1 day in a row')
    expect(t('recordPage.summary.streak', { days: 4, count: 4 })).toBe('You have recorded 4 days in a row')
  })
})

describe('counted texts through tn', () => {
  it.each([
    [1, '✅ Saved 1 item'],
    [3, '✅ Saved 3 items'],
  ])('English chooses the form for %i', async (count, text) => {
    const { setLanguage, tn } = await freshI18n()
    await setLanguage('en', { allAreas: true })
    expect(tn('assistant.bulk.allSaved', count)).toBe(text)
  })
})
