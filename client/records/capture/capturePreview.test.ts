// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { buildPreview, saveButtonKey, summaryOf } from './capturePreview'

const ZONE = 'Asia/Shanghai'
const preview = (text: string) => buildPreview(text, '2026-03-10', ZONE, ['学习'])

describe('capture preview', () => {
  it('shows a ready row with range, activity and tags', () => {
    const p = preview('09:00-10:30 读书 #学习')
    expect(p.rows).toHaveLength(1)
    expect(p.rows[0]).toMatchObject({
      state: 'ready',
      timeRange: '09:00-10:30',
      activity: '读书',
      tags: ['学习'],
      minutes: 90,
    })
    expect(summaryOf(p)).toEqual({ key: 'allReady', count: 1 })
    expect(saveButtonKey('x', p, false)).toBe('save')
  })

  it.each([
    [400, 'ready', null],
    [450, 'ready', '内容较长（450字），建议精简到400字以内'],
    [500, 'ready', '内容较长（500字），建议精简到400字以内'],
    [501, 'issue', null],
  ])('an activity of %i characters is %s with the hint %s', (length, state, hint) => {
    const row = preview(`09:00-10:00 ${'读'.repeat(length)}`).rows[0]
    expect(row.state).toBe(state)
    expect(row.warning?.text ?? null).toBe(hint)
  })

  it.each([
    ['a tag the library lacks', '09:00-10:00 跑步 #运动', ['运动']],
    ['a new path under a known first level', '09:00-10:00 上课 #学习/新课', ['学习/新课']],
    ['a known tag', '09:00-10:00 读书 #学习', []],
  ])('counts %s as the save will learn it', (_name, text, newTags) => {
    expect(preview(text).rows[0].newTags).toEqual(newTags)
  })

  it.each([
    [
      'some ready and some not',
      '09:00-10:00 读书\n10:00-11:00 #学习',
      { key: 'mixed', ready: 1, pending: 1 },
      'save',
    ],
    ['free text', '今天上午读了书', { key: 'freeText' }, 'freeText'],
    ['only a start time', '09:00 写作', { key: 'openStart' }, 'save'],
  ])('summarises %s', (_name, text, summary, button) => {
    const p = preview(text)
    expect(summaryOf(p)).toEqual(summary)
    expect(saveButtonKey(text, p, false)).toBe(button)
  })

  it('has no rows and asks for input when empty', () => {
    const p = preview('  ')
    expect(summaryOf(p)).toBeNull()
    expect(saveButtonKey('  ', p, false)).toBe('empty')
  })
})
