// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { compareNewestFirst, normaliseRecord, toWireChanges, toWireRecord, type TimeRecord } from './types'

const NOW = new Date('2026-04-01T00:00:00.000Z')
const now = () => NOW

describe('normalising a wire record', () => {
  it('fills every missing field with its empty value', () => {
    expect(normaliseRecord({ id: 4, userId: 2 }, now)).toEqual({
      id: 4,
      user_id: 2,
      start_time: NOW.toISOString(),
      end_time: NOW.toISOString(),
      content: '',
      tags: [],
      hierarchicalTags: [],
      original_text: '',
      images: [],
      rating: 0,
      import_source: null,
      capture_location: null,
      created_at: NOW.toISOString(),
    })
  })

  it.each([
    { startTime: '2026-11-05 09:00:00', expected: '2026-11-05 09:00:00' },
    { startTime: 1767225600000, expected: '2026-01-01T00:00:00.000Z' },
    { startTime: new Date('2026-02-01T10:00:00Z'), expected: '2026-02-01T10:00:00.000Z' },
  ])('start $startTime is kept as text $expected', ({ startTime, expected }) => {
    expect(normaliseRecord({ id: 1, startTime }, now).start_time).toBe(expected)
  })

  it('keeps a linked todo and drops a null one', () => {
    expect(normaliseRecord({ id: 1, todoId: 12 }, now).todo_id).toBe(12)
    expect('todo_id' in normaliseRecord({ id: 1, todoId: null }, now)).toBe(false)
  })
})

describe('wire bodies', () => {
  it('a create body leaves out an empty import source and defaults the lists', () => {
    const body = toWireRecord({ start_time: 'a', end_time: 'b', content: 'c', import_source: '' })
    expect(body).toEqual({
      startTime: 'a',
      endTime: 'b',
      content: 'c',
      tags: [],
      hierarchicalTags: [],
      originalText: undefined,
      images: [],
      rating: 0,
      todoId: undefined,
    })
  })

  it.each([
    { changes: { content: '' }, body: {} },
    { changes: { content: '读书', original_text: '' }, body: { content: '读书' } },
    { changes: { tags: [], images: [] }, body: { tags: [], images: [] } },
    {
      changes: { rating: 0, todo_id: null, capture_location: null },
      body: { rating: 0, todoId: null, captureLocation: null },
    },
    { changes: { import_source: null }, body: { importSource: null } },
  ])('update changes $changes send $body', ({ changes, body }) => {
    expect(toWireChanges(changes)).toEqual(body)
  })
})

describe('ordering', () => {
  it('sorts newest first with unreadable starts last', () => {
    const rec = (id: number, start_time: string) => ({ id, start_time }) as TimeRecord
    const list = [rec(1, 'bad'), rec(2, '2026-01-01T00:00:00Z'), rec(3, '2026-02-01T00:00:00Z')]
    expect(list.sort(compareNewestFirst).map((r) => r.id)).toEqual([3, 2, 1])
  })
})
