// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import { isDayEditable, mergeReply, panelChanges, panelCopyOf, savePlan } from './panelModel'

const ZONE = 'Asia/Shanghai'
const series: Todo = {
  id: 7,
  title: '晨跑',
  status: 'pending',
  isRecurring: true,
  repeatDays: [1, 3],
  taskDate: '2026-03-09',
}

describe('the panel working copy', () => {
  it('sends nothing for a cleared title and the trimmed fields otherwise', () => {
    const copy = panelCopyOf({ id: 1, title: '旧', status: 'pending', tags: ['工作'] }, ZONE)
    copy.title = '  '
    copy.dirty = true
    expect(panelChanges(copy, ZONE)).toBeNull()
    copy.title = ' 新 '
    expect(panelChanges(copy, ZONE)).toEqual({
      title: '新',
      tags: ['工作'],
      tag: '工作',
      isRecurring: false,
      repeatDays: null,
      repeatType: null,
    })
  })

  it('sends the span of an occurrence only when the user moved it', () => {
    const occurrence: Todo = {
      ...series,
      taskDate: '2026-03-11',
      _isRecurringInstance: true,
      plannedStartTime: '2026-03-11T07:00',
      plannedEndTime: '2026-03-11T07:30',
    }
    const copy = panelCopyOf(occurrence, ZONE)
    copy.title = '晨跑 5 公里'
    copy.dirty = true
    const renamed = panelChanges(copy, ZONE)
    expect(renamed).not.toHaveProperty('plannedStartTime')
    expect(renamed).not.toHaveProperty('plannedEndTime')
    copy.start = '2026-03-11T06:30'
    expect(panelChanges(copy, ZONE)).toMatchObject({
      plannedStartTime: '2026-03-11T06:30',
      plannedEndTime: '2026-03-11T07:30',
    })
  })

  it.each([
    [{ status: 'completed' }, false, false],
    [{ isRecurring: true }, false, false],
    [{ completedDates: [] }, true, false],
    [{ completedDates: [] }, false, true],
  ] as const)('day of %j with inline actions %s is editable: %s', (fields, inline, editable) => {
    expect(isDayEditable({ id: 1, title: 'x', status: 'pending', ...fields } as Todo, inline)).toBe(editable)
  })
})

describe('the drawer', () => {
  it('stops a series before sending what is left when repetition is turned off', () => {
    expect(
      savePlan(
        series,
        { isRecurring: false, repeatDays: null, title: '跑步', taskDate: '2026-03-09' },
        '2026-03-11',
      ),
    ).toEqual({
      stopOn: '2026-03-11',
      update: { title: '跑步' },
    })
  })

  it('names the viewed day with a status change of a dated todo', () => {
    expect(
      savePlan(
        { id: 2, title: 'x', status: 'pending', taskDate: '2026-03-09' },
        { status: 'completed' },
        '2026-03-09',
      ),
    ).toEqual({ stopOn: null, update: { status: 'completed', viewDate: '2026-03-09' } })
  })

  it('turns a stopped series into a historical occurrence of the viewed day', () => {
    const shown = { ...series, viewDate: '2026-03-11', _isRecurringInstance: true, taskDate: '2026-03-11' }
    const merged = mergeReply(shown, {
      ...series,
      isRecurring: false,
      completedDates: ['2026-03-11'],
      taskDate: '2026-03-09',
    })
    expect(merged).toMatchObject({
      taskDate: '2026-03-11',
      viewDate: '2026-03-11',
      status: 'completed',
      _wasRecurring: true,
      _isHistoricalRecurringInstance: true,
    })
  })
})
