import { mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { i18n } from '@/core/i18n'
import AuthorLine from './AuthorLine.vue'

describe('the author of a post', () => {
  it.each([
    [3, 'Lv.3', 'Lv.3 · 节律师'],
    [8, 'Lv.8', 'Lv.8 · 澜栖'],
  ])('level %s shows as a badge with its name in the tooltip', (level, badge, title) => {
    const wrapper = mount(AuthorLine, {
      props: { name: '阿岚', level, createdAt: '2026-10-20T02:05:00.000Z' },
      global: { plugins: [i18n] },
    })
    expect(wrapper.get('.level').text()).toBe(badge)
    expect(wrapper.get('.level').attributes('title')).toBe(title)
  })

  it.each([0, 9, 2.5, null])('level %s shows no badge', (level) => {
    const wrapper = mount(AuthorLine, {
      props: { name: '阿岚', level, createdAt: '2026-10-20T02:05:00.000Z' },
      global: { plugins: [i18n] },
    })
    expect(wrapper.find('.level').exists()).toBe(false)
  })
})
