import { describe, expect, it } from 'vitest'
import { dateLabel, durationText, recordMinutes, statusLine, topTags } from './widgetSummary'
import type { WidgetState } from './widgetSync'

const durations = {
  minutes: (m: number) => `${m} 分钟`,
  hoursMinutes: (h: number, m: number) => `${h} 小时 ${m} 分`,
}

const at = (start: string, end: string, tags: string[] = []) => ({ startTime: start, endTime: end, tags })

describe('widget record summary', () => {
  it.each([
    [at('2026-05-03T01:00:00Z', '2026-05-03T02:30:00Z'), 90],
    [{ start_time: '2026-05-03T01:00:00Z', end_time: '2026-05-03T01:20:00Z' }, 20],
    [at('2026-05-03T02:00:00Z', '2026-05-03T01:00:00Z'), 0],
    [at('not a time', '2026-05-03T01:00:00Z'), 0],
  ])('record minutes of %o are %d', (record, minutes) => {
    expect(recordMinutes(record)).toBe(minutes)
  })

  it.each([
    [0, '0 分钟'],
    [59.6, '1 小时 0 分'],
    [45, '45 分钟'],
    [135, '2 小时 15 分'],
  ])('%d minutes read as %s', (minutes, text) => {
    expect(durationText(minutes, durations)).toBe(text)
  })

  it('top tags count each record under the first level of each tag, five largest first', () => {
    const records = [
      at('2026-05-03T01:00:00Z', '2026-05-03T02:00:00Z', ['学习/英语', '阅读']),
      at('2026-05-03T03:00:00Z', '2026-05-03T03:30:00Z', ['学习/数学']),
      at('2026-05-03T04:00:00Z', '2026-05-03T04:10:00Z', ['a', 'b', 'c', 'd']),
      at('2026-05-03T05:00:00Z', '2026-05-03T05:05:00Z', ['/根']),
    ]
    expect(topTags(records)).toEqual([
      { name: '学习', minutes: 90 },
      { name: '阅读', minutes: 60 },
      { name: 'a', minutes: 10 },
      { name: 'b', minutes: 10 },
      { name: 'c', minutes: 10 },
    ])
    expect(topTags(records, 10).find((tag) => tag.name === '/根')).toEqual({ name: '/根', minutes: 5 })
  })

  it('the date label is the Chinese long form with the weekday', () => {
    expect(dateLabel('2026-05-02', 'zh-CN')).toBe('5月2日星期六')
  })

  const base: WidgetState = {
    todos: [],
    records: [],
    loading: false,
    error: '',
    recordsError: '',
    expired: false,
    updatedAt: null,
    date: '2026-05-03',
    loggedIn: true,
  }
  const statusTexts = {
    waitingSignIn: '等待登录',
    needSignIn: '需要重新登录',
    refreshing: '正在刷新…',
    lastSuccess: '上次成功',
    updated: '更新于',
    waitingSync: '等待同步',
  }
  it.each([
    [{ loggedIn: false }, '等待登录'],
    [{ expired: true, loading: true }, '需要重新登录'],
    [{ loading: true }, '正在刷新…'],
    [{ updatedAt: new Date(2026, 4, 3, 8, 5) }, '更新于 08:05'],
    [{ updatedAt: new Date(2026, 4, 3, 18, 40), error: 'x' }, '上次成功 18:40'],
    [{}, '等待同步'],
  ])('status line of %o', (fields, text) => {
    expect(statusLine({ ...base, ...fields }, statusTexts)).toBe(text)
  })
})
