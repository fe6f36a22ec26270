// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { TimeRecord } from '../types'
import {
  chooseTypedTag,
  formFromRecord,
  formMinutes,
  originOnSave,
  planRecordUpdate,
  starColor,
  type RecordForm,
} from './recordForm'

function record(overrides: Partial<TimeRecord> = {}): TimeRecord {
  return {
    id: 7,
    user_id: 1,
    start_time: '2026-03-10T01:00:00.000Z',
    end_time: '2026-03-10T02:00:00.000Z',
    content: '读书',
    tags: ['工作', '阅读'],
    hierarchicalTags: [{ full: '工作/项目A', primary: '工作', secondary: '项目A' }],
    original_text: '',
    images: [],
    rating: 0,
    import_source: null,
    capture_location: null,
    created_at: '2026-03-10T02:00:00.000Z',
    ...overrides,
  }
}

const SHANGHAI = 'Asia/Shanghai'

describe('opening a record in the editor', () => {
  it('shows the times in the account zone and the tag list as chips', () => {
    const form = formFromRecord(record(), SHANGHAI, [])
    expect(form.start_time).toBe('2026-03-10T09:00')
    expect(form.end_time).toBe('2026-03-10T10:00')
    expect(form.tags).toEqual(['#工作/项目A', '#阅读'])
  })

  it.each([
    ['its own origin', record({ import_source: 'import' }), 'import'],
    ['an older focus record', record({ content: '待办：写报告', todo_id: 3 }), 'focus_timer'],
    ['a different content', record({ content: '待办：写报告 续', todo_id: 3 }), null],
    ['a todo that is gone', record({ content: '待办：写报告', todo_id: 4 }), null],
  ])('keeps %s as the origin', (_, subject, expected) => {
    expect(originOnSave(subject, [{ id: 3, title: '写报告' }])).toBe(expected)
  })
})

describe('the duration under the times', () => {
  it('counts from the stored instants for untouched fields and the wall clock for edited ones', () => {
    const subject = record({ start_time: '2026-03-10T01:00:20.000Z' })
    const opened = formFromRecord(subject, SHANGHAI, [])
    expect(formMinutes(opened, opened, subject, SHANGHAI)).toBe(59)
    expect(formMinutes({ ...opened, end_time: '2026-03-10T10:30' }, opened, subject, SHANGHAI)).toBe(89)
    expect(formMinutes({ ...opened, end_time: '2026-03-10T08:30' }, opened, subject, SHANGHAI)).toBeNull()
  })
})

describe('typing a tag', () => {
  const library = ['工作', '学习/英语']
  it.each([
    ['工作/项目A/开发/细节', { kind: 'invalid' }],
    ['工作//开发', { kind: 'invalid' }],
    ['a#b', { kind: 'invalid' }],
    ['x'.repeat(21), { kind: 'invalid' }],
    ['#阅读', { kind: 'duplicate' }],
    ['学习/英语', { kind: 'added', tag: '学习/英语' }],
    ['#新/路径', { kind: 'added', tag: '新/路径' }],
  ])('%s', (typed, expected) => {
    expect(chooseTypedTag(typed, ['#阅读'], library)).toMatchObject(expected)
  })

  it('chooses the library spelling ignoring case, and refuses an eleventh tag', () => {
    expect(chooseTypedTag('abc', [], ['ABC'])).toMatchObject({ kind: 'added', tag: 'ABC', tags: ['#ABC'] })
    const ten = Array.from({ length: 10 }, (_, i) => `#t${i}`)
    expect(chooseTypedTag('new', ten, [])).toEqual({ kind: 'tooMany' })
  })
})

describe('saving the form', () => {
  const library = ['工作', '工作/项目A', '阅读']

  function plan(edit: Partial<RecordForm>, subject = record(), zone = SHANGHAI) {
    const opened = formFromRecord(subject, zone, [])
    return planRecordUpdate({ ...opened, ...edit }, opened, subject, zone, library)
  }

  it('sends only the changed end of a record saved in another zone, leaving its start instant', () => {
    const subject = record({ start_time: '2026-03-10T01:00:30.000+05:00' })
    const result = plan({ end_time: '2026-03-10T11:00' }, subject)
    if ('refusal' in result) throw new Error(result.refusal)
    expect(result.changes.start_time).toBeUndefined()
    expect(result.changes.end_time).toBe('2026-03-10T03:00:00.000Z')
  })

  it.each([
    [{ end_time: '2026-03-10T08:00' }, 'endBeforeStart'],
    [{ start_time: 'not a time' }, 'badDate'],
  ])('refuses %o', (edit, refusal) => {
    expect(plan(edit)).toEqual({ refusal })
  })

  it('turns chips into tags and creates only the deepest new paths', () => {
    const result = plan({ tags: ['#工作/项目A', '#运动/跑步', '#阅读'], rating: 4, todo_id: 9 })
    if ('refusal' in result) throw new Error(result.refusal)
    expect(result.changes).toMatchObject({
      tags: ['工作', '运动', '阅读'],
      hierarchicalTags: [
        { full: '工作/项目A', primary: '工作' },
        { full: '运动/跑步', primary: '运动' },
        { full: '阅读', primary: '阅读' },
      ],
      rating: 4,
      todo_id: 9,
    })
    expect(result.learned).toEqual(['运动', '运动/跑步'])
    expect(result.tagsToCreate).toEqual(['运动/跑步'])
  })
})

it('colours the stars up to the rating by that rating', () => {
  expect([1, 2, 3, 4, 5].map((star) => starColor(star, 2))).toEqual([
    '#ff8800',
    '#ff8800',
    '#ccc',
    '#ccc',
    '#ccc',
  ])
})
