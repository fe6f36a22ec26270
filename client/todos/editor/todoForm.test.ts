// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import {
  FormError,
  buildSubmitRecord,
  formOfTodo,
  moveStart,
  newTodoForm,
  repeatSummary,
  toggleQuadrant,
} from './todoForm'

const SHANGHAI = 'Asia/Shanghai'
const TOKYO = 'Asia/Tokyo'
// 2026-03-10 23:50 in Shanghai.
const LATE = Date.parse('2026-03-10T15:50:00Z')

describe('a new todo', () => {
  it('created for today at 23:50 gets the slot 23:50–00:20 reaching into the next day', () => {
    const form = newTodoForm({ zone: SHANGHAI, now: LATE })
    expect(form).toMatchObject({
      taskDate: '2026-03-10',
      plannedStartTime: '2026-03-10T23:50',
      plannedEndTime: '2026-03-11T00:20',
      planTime: false,
      priority: 2,
      isImportant: false,
      noteColor: 'yellow',
    })
    form.title = '收尾'
    form.planTime = true
    const record = buildSubmitRecord(form, { editing: false, inboxMode: false, zone: SHANGHAI })
    expect(record).toMatchObject({ taskDate: '2026-03-10', plannedStartTime: '2026-03-10T23:50' })
  })

  it.each([
    ['in-progress', 50],
    ['pending', 0],
  ] as const)('with default status %s starts at progress %i', (status, progress) => {
    expect(newTodoForm({ zone: SHANGHAI, defaultStatus: status, defaultDate: '2026-03-12' })).toMatchObject({
      status,
      progress,
      plannedStartTime: '2026-03-12T09:00',
      plannedEndTime: '2026-03-12T09:30',
    })
  })

  it('for the inbox has no day and sends no span', () => {
    const form = newTodoForm({ zone: SHANGHAI, defaultLocation: 'inbox' })
    form.title = '想法'
    form.planTime = true
    expect(buildSubmitRecord(form, { editing: false, inboxMode: false, zone: SHANGHAI })).toMatchObject({
      taskDate: null,
      plannedStartTime: '',
      plannedEndTime: '',
    })
  })
})

describe('submitting', () => {
  const base = () => {
    const form = newTodoForm({ zone: SHANGHAI, defaultDate: '2026-03-12' })
    form.title = '写方案'
    return form
  }

  it.each([
    ['a blank title', (f: ReturnType<typeof base>) => (f.title = '   '), '请输入任务标题'],
    ['a scheduled todo without a day', (f: ReturnType<typeof base>) => (f.taskDate = null), '请选择任务日期'],
    [
      'an end before the start',
      (f: ReturnType<typeof base>) => {
        f.planTime = true
        f.plannedEndTime = '2026-03-12T08:00'
      },
      '请填写完整的开始和结束时间，结束时间必须晚于开始时间',
    ],
  ])('refuses %s', (_, change, message) => {
    const form = base()
    change(form)
    expect(() => buildSubmitRecord(form, { editing: false, inboxMode: false, zone: SHANGHAI })).toThrow(
      new FormError(message),
    )
  })

  it('saves a cleared quadrant as not urgent, not important, and repetition off as nulls', () => {
    const form = base()
    Object.assign(form, toggleQuadrant({ isImportant: false, priority: 2 }, 'not-urgent-not-important'))
    form.isRecurring = false
    form.repeatDays = [1, 3]
    expect(buildSubmitRecord(form, { editing: false, inboxMode: false, zone: SHANGHAI })).toMatchObject({
      isImportant: false,
      priority: 2,
      isRecurring: false,
      repeatDays: null,
      repeatType: null,
      repeatEndDate: null,
    })
  })

  it('writes planned times of another zone as UTC+08:00 wall clocks', () => {
    const form = base()
    form.planTime = true
    form.plannedStartTime = '2026-03-12T10:00'
    form.plannedEndTime = '2026-03-12T11:00'
    expect(buildSubmitRecord(form, { editing: false, inboxMode: false, zone: TOKYO })).toMatchObject({
      plannedStartTime: '2026-03-12T09:00',
      plannedEndTime: '2026-03-12T10:00',
    })
  })

  it('keeps the first completion time when a completed todo is edited', () => {
    const original: Todo = { id: 4, title: 'x', status: 'completed', completedAt: '2026-03-01T02:00:00.000Z' }
    const form = formOfTodo(original, SHANGHAI)
    const record = buildSubmitRecord(form, { editing: true, inboxMode: false, zone: SHANGHAI, original })
    expect(record.completedAt).toBe('2026-03-01T02:00:00.000Z')
  })
})

describe('moving the planned start', () => {
  const form = {
    taskDate: '2026-03-12',
    hasDay: true,
    plannedStartTime: '2026-03-12T09:00',
    plannedEndTime: '2026-03-12T10:30',
  }

  it.each([
    ['keeps the duration', '2026-03-12T09:15', '2026-03-12T10:45', '2026-03-12'],
    ['carries the day to the new start', '2026-03-13T09:00', '2026-03-13T10:30', '2026-03-13'],
  ])('%s', (_, start, end, day) => {
    expect(moveStart(form, start)).toEqual({ plannedStartTime: start, plannedEndTime: end, taskDate: day })
  })

  it('pushes an end the start passed to 30 minutes after it', () => {
    const broken = { ...form, plannedStartTime: '', plannedEndTime: '2026-03-12T08:00' }
    expect(moveStart(broken, '2026-03-12T09:00').plannedEndTime).toBe('2026-03-12T09:30')
  })
})

describe('the repetition summary', () => {
  it.each([
    [[], null, '每天'],
    [[1, 2, 3, 4, 5], null, '工作日'],
    [[6, 7], null, '周末'],
    [[1, 3], null, '周一、三'],
    [[], 'monthly', '每月'],
  ] as const)('%j %s reads %s', (days, type, text) => {
    expect(repeatSummary({ repeatDays: [...days], repeatType: type })).toBe(text)
  })
})
