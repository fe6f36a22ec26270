import { describe, expect, it } from 'vitest'
import { cleanImages, readComposer } from './composerDraft'
import { memoryEchoes, timeLabel, topActivities } from './dayFacts'
import { sortCaptures } from './useImprintStream'

describe('values the today tab derives from a day', () => {
  it('activities drop tags and repeats, keep four and cut long texts at 48 characters', () => {
    const long = '长'.repeat(60)
    const records = ['读书 #学习/阅读', '读书  #学习', '跑步\n#健康 晨练', long, '写代码', '第五件'].map(
      (content) => ({ content }),
    )
    expect(topActivities(records)).toEqual(['读书', '跑步 晨练', `${'长'.repeat(48)}…`, '写代码'])
  })

  it('memory echoes are the same calendar day of earlier years, newest first, at most two', () => {
    const days = [
      { date: '2023-05-06', plainContent: '三年前' },
      { date: '2025-05-06', content: '<p>去年&nbsp;今天</p>' },
      { date: '2024-05-06', plainContent: '两年前' },
      { date: '2025-05-07', plainContent: '不是这一天' },
      { date: '2026-05-06', plainContent: '今天本身' },
    ]
    const echoes = memoryEchoes(
      days,
      '2026-05-06',
      (d) => (d === '2024-05-06' ? ' 重逢 ' : undefined),
      '今日复盘',
    )
    expect(echoes).toEqual([
      { date: '2025-05-06', yearsAgo: 1, title: '去年 今天', preview: '去年 今天' },
      { date: '2024-05-06', yearsAgo: 2, title: '重逢', preview: '两年前' },
    ])
  })

  it.each([
    ['2026-05-06T02:05:00.000Z', { kind: 'clock', text: '10:05' }],
    ['2026-05-06T16:30:00.000Z', { kind: 'other-day', text: '2026-05-07 00:30' }],
    ['not a time', { kind: 'invalid' }],
  ])('the time of %s on the panel of 6 May in Shanghai', (instant, expected) => {
    expect(timeLabel(instant, '2026-05-06', 'Asia/Shanghai', 'zh-CN')).toEqual(expected)
  })

  it('captures are ordered by their time text, then by id', () => {
    const c = (id: string, capturedAt: string) => ({
      id,
      capturedAt,
      text: '',
      images: [],
      version: 0,
      source: 'text' as const,
    })
    expect(sortCaptures([c('b', 't2'), c('c', 't1'), c('a', 't2')]).map((x) => x.id)).toEqual(['c', 'a', 'b'])
  })
})

describe('the composer draft', () => {
  it('keeps image paths only, without repeats, at most ten', () => {
    const paths = Array.from({ length: 12 }, (_, i) => `/uploads/images/p${i}.PNG`)
    expect(
      cleanImages(['/uploads/images/a.png', '/uploads/images/a.png', 'javascript:x', '/etc/x.png', 3]),
    ).toEqual(['/uploads/images/a.png'])
    expect(cleanImages(paths)).toHaveLength(10)
  })

  it('reads a stored draft and refuses an id longer than 100 characters', () => {
    localStorage.setItem(
      'k',
      JSON.stringify({
        happened: '一',
        insight: ' ',
        next: '二',
        id: 'x'.repeat(101),
        images: ['/uploads/images/a.png'],
      }),
    )
    expect(readComposer('k')).toMatchObject({
      text: '一\n二',
      id: undefined,
      images: ['/uploads/images/a.png'],
    })
    localStorage.setItem('k', '{broken')
    expect(readComposer('k')).toEqual({})
  })
})
