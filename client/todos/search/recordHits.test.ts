// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { WireRecord } from '@/records/types'
import { mergeRecordHits, RECORD_HITS_SHOWN, recordSearchRequests, recordTarget } from './recordHits'
import { emptyFilters, type SearchFilters } from './searchModel'

const filters = (extra: Partial<SearchFilters> = {}): SearchFilters => ({ ...emptyFilters(), ...extra })
const record = (id: number, start: string, content: string, tags: string[] = []): WireRecord => ({
  id,
  startTime: start,
  endTime: new Date(Date.parse(start) + 30 * 60_000).toISOString(),
  content,
  tags,
})

describe('which records the todo search asks for', () => {
  it.each([
    ['words and a one-word tag', ' 周报 ', filters(), [{ keyword: '周报' }, { tags: '周报' }]],
    ['a hash tag', '#深度工作', filters(), [{ keyword: '深度工作' }, { tags: '深度工作' }]],
    ['several words, no tag', '写 周报', filters(), [{ keyword: '写 周报' }]],
    [
      'the date range',
      '读书',
      filters({ from: '2026-05-01', to: '2026-05-31' }),
      [
        { keyword: '读书', dateFrom: '2026-05-01', dateTo: '2026-05-31' },
        { tags: '读书', dateFrom: '2026-05-01', dateTo: '2026-05-31' },
      ],
    ],
    ['a blank query', '   ', filters({ from: '2026-05-01' }), []],
    ['only hashes', '##', filters(), []],
    ['a status filter', '读书', filters({ statuses: ['pending'] }), []],
    ['a quadrant', '读书', filters({ quadrant: 'urgent-important' }), []],
    ['the completion-date basis', '读书', filters({ basis: 'completedAt' }), []],
  ] as const)('%s', (_, query, applied, expected) => {
    expect(recordSearchRequests(query, applied)).toEqual(
      expected.map((request) => ({ limit: 50, ...request })),
    )
  })

  it('cuts the query to the longest the search accepts', () => {
    const [words] = recordSearchRequests('字'.repeat(600), filters())
    expect(words.keyword).toHaveLength(500)
  })
})

describe('merging and ranking record hits', () => {
  it('keeps each record once and ranks text before tags, then the newest first', () => {
    const byWords = [
      record(1, '2026-05-10T01:00:00Z', '周报初稿和周报终稿'),
      record(2, '2026-05-12T01:00:00Z', '写周报'),
      record(3, '2026-05-01T01:00:00Z', '周报'),
      record(4, '2026-05-11T01:00:00Z', '周报整理'),
    ]
    const byTag = [
      record(2, '2026-05-12T01:00:00Z', '写周报', ['周报']),
      record(5, '2026-05-13T01:00:00Z', '开会', ['周报']),
      record(6, '2026-05-14T01:00:00Z', '复盘', ['周报/五月']),
    ]
    const hits = mergeRecordHits('周报', [byWords, byTag], 'Asia/Shanghai')
    expect(hits.map((hit) => [hit.id, hit.rank])).toEqual([
      [3, 0],
      [4, 1],
      [1, 1],
      [2, 2],
      [5, 3],
      [6, 4],
    ])
  })

  it('ignores case, and orders equal ranks and starts by the higher id', () => {
    const hits = mergeRecordHits(
      'Gym',
      [[record(7, '2026-05-10T01:00:00Z', 'gym'), record(8, '2026-05-10T01:00:00Z', 'GYM')]],
      'UTC',
    )
    expect(hits.map((hit) => hit.id)).toEqual([8, 7])
  })

  it('places a record on its day and times in the account time zone', () => {
    const [hit] = mergeRecordHits('读书', [[record(9, '2026-05-10T16:30:00Z', '读书')]], 'Asia/Shanghai')
    expect(hit).toMatchObject({ day: '2026-05-11', start: '00:30', end: '01:00' })
    expect(recordTarget(hit)).toEqual({
      path: '/app',
      query: { date: '2026-05-11', highlight: '9', view: 'day' },
    })
  })

  it('drops records without an id or a readable start, and falls back to the typed line', () => {
    const hits = mergeRecordHits(
      '跑步',
      [
        [
          { id: 0, startTime: '2026-05-10T01:00:00Z', content: '跑步' },
          { id: 10, startTime: 'not a time', content: '跑步' },
          { id: 11, startTime: '2026-05-10T01:00:00Z', content: '', originalText: '07:00-08:00 跑步' },
        ],
      ],
      'UTC',
    )
    expect(hits.map((hit) => [hit.id, hit.title])).toEqual([[11, '07:00-08:00 跑步']])
  })

  it(`shows at most ${RECORD_HITS_SHOWN}`, () => {
    const many = Array.from({ length: 45 }, (_, i) =>
      record(i + 1, new Date(Date.UTC(2026, 0, 1) + i * 3_600_000).toISOString(), `读书 ${i}`),
    )
    const hits = mergeRecordHits('读书', [many], 'UTC')
    expect(hits).toHaveLength(RECORD_HITS_SHOWN)
    expect(hits[0].id).toBe(45)
  })
})
