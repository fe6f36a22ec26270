// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { parseMultipleRecords } from '../../timeParser'
import zhCN from '@/messages/zh-CN/recordEditor'
import zhTW from '@/messages/zh-TW/recordEditor'
import en from '@/messages/en/recordEditor'
import ja from '@/messages/ja/recordEditor'
import es from '@/messages/es/recordEditor'
import ko from '@/messages/ko/recordEditor'
import { GUIDE_SECTIONS } from './formatGuide'

const guides = { 'zh-CN': zhCN, 'zh-TW': zhTW, en, ja, es, ko }
const examples = Object.entries(guides).flatMap(([locale, file]) => {
  const texts = file.recordPage.editor.guide as Record<string, string>
  return GUIDE_SECTIONS.flatMap((section) =>
    section.examples.map((key) => [locale, key, texts[key]] as const),
  )
})

describe('format guide', () => {
  it.each(examples)('the %s example %s is a line the parser records', (_locale, _key, line) => {
    const results = parseMultipleRecords(line, '2026-03-10', { timeZone: 'Asia/Shanghai' })
    expect(results).toHaveLength(1)
    expect(results[0]).toMatchObject({ isValid: true })
  })

  it('shows several records as lines that are read together', () => {
    for (const file of Object.values(guides)) {
      const texts = file.recordPage.editor.guide
      const lines = `${texts.severalExample1}\n${texts.severalExample2}`
      const results = parseMultipleRecords(lines, '2026-03-10', { timeZone: 'Asia/Shanghai' })
      expect(results.map((result) => result.isValid)).toEqual([true, true])
    }
  })
})
