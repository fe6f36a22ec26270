import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useAuthStore } from '@/core/auth/store'
import { notificationsApi } from './api'
import { useReminderStore } from './reminderStore'

// Local wall-clock times: Date's local fields are what the reminders read, so the machine's zone
// does not matter. The day is far from any change of summer time.
function at(hours: number, minutes: number, seconds = 0, day = 20): Date {
  return new Date(2026, 9, day, hours, minutes, seconds)
}

function signIn(id: number, token = `tok-${id}`): void {
  localStorage.setItem('auth_token', token)
  localStorage.setItem('user_info', JSON.stringify({ id, email: `u${id}@example.com`, nickname: `U${id}` }))
  useAuthStore().initAuth()
}

let todosByDay: Record<string, unknown[]> = {}
let todoReads: string[] = []

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] })
  localStorage.clear()
  setActivePinia(createPinia())
  todosByDay = {}
  todoReads = []
  vi.spyOn(notificationsApi, 'todosOfDay').mockImplementation(async (date) => {
    todoReads.push(date)
    return todosByDay[date] ?? []
  })
})

afterEach(() => {
  vi.useRealTimers()
})

function ids(list: { id: string }[]): string[] {
  return list.map((item) => item.id)
}

describe('record reminders', () => {
  it.each([
    ['11:29', [], [11, 29]],
    ['11:30', ['noon_2026-10-20'], [11, 30]],
    ['14:00', ['noon_2026-10-20'], [14, 0]],
    ['14:01', [], [14, 1]],
    ['20:59', [], [20, 59]],
    ['21:00', ['night_2026-10-20'], [21, 0]],
    ['23:30', ['night_2026-10-20'], [23, 30]],
    ['23:31', [], [23, 31]],
  ])('at %s shows %j', (_label, expected, [hours, minutes]) => {
    vi.setSystemTime(at(hours, minutes))
    signIn(1)
    const reminders = useReminderStore()
    reminders.resetScope()
    expect(ids(reminders.reminderItems)).toEqual(expected)
  })

  it('leaves at 14:01 without any action, and switched off in the settings goes at once', () => {
    vi.setSystemTime(at(14, 0))
    signIn(1)
    const reminders = useReminderStore()
    reminders.resetScope()
    expect(reminders.reminderItems[0]).toMatchObject({ title: '午间提醒', target: '/app', icon: 'sun' })
    vi.setSystemTime(at(14, 1))
    reminders.check()
    expect(reminders.reminderItems).toEqual([])

    vi.setSystemTime(at(22, 0))
    reminders.check()
    expect(ids(reminders.reminderItems)).toEqual(['night_2026-10-20'])
    reminders.saveRecordSettings({ ...reminders.recordSettings, night: false })
    expect(reminders.reminderItems).toEqual([])
    expect(JSON.parse(localStorage.getItem('qz_reminder_settings')!)).toEqual({
      enabled: true,
      noon: true,
      night: false,
    })
    reminders.saveRecordSettings({ enabled: false, noon: true, night: true })
    expect(reminders.reminderItems).toEqual([])
  })

  it('keeps a dismissal for that user only, across reloads, until it is two days old', () => {
    vi.setSystemTime(at(22, 0))
    signIn(1)
    let reminders = useReminderStore()
    reminders.resetScope()
    expect(reminders.dismissOne('night_2026-10-20')).toBe(true)
    expect(reminders.reminderItems).toEqual([])

    // A reload: new stores over the same storage.
    setActivePinia(createPinia())
    signIn(1)
    reminders = useReminderStore()
    reminders.resetScope()
    expect(reminders.reminderItems).toEqual([])

    // Another user on the same browser still gets it.
    setActivePinia(createPinia())
    signIn(2)
    reminders = useReminderStore()
    reminders.resetScope()
    expect(ids(reminders.reminderItems)).toEqual(['night_2026-10-20'])
    expect(localStorage.getItem('qz_reminder_dismissed:v2:1')).toBe('["night_2026-10-20"]')

    // Two days later the entry falls away when the list is next written.
    vi.setSystemTime(at(22, 0, 0, 22))
    setActivePinia(createPinia())
    signIn(1)
    reminders = useReminderStore()
    reminders.resetScope()
    reminders.dismissOne('night_2026-10-22')
    expect(JSON.parse(localStorage.getItem('qz_reminder_dismissed:v2:1')!)).toEqual(['night_2026-10-22'])
  })

  it('accepts only shown reminders and ignores a stored value that is not a list', () => {
    vi.setSystemTime(at(12, 0))
    localStorage.setItem('qz_reminder_dismissed:v2:1', '{"noon_2026-10-20":true}')
    signIn(1)
    const reminders = useReminderStore()
    reminders.resetScope()
    expect(ids(reminders.reminderItems)).toEqual(['noon_2026-10-20'])
    expect(reminders.dismiss(['night_2026-10-20', 'made-up'])).toBe(false)
    expect(reminders.reminderItems).toHaveLength(1)
  })

  it('hides a single dismissal for the page when storage refuses to keep it', () => {
    vi.setSystemTime(at(12, 0))
    signIn(1)
    const reminders = useReminderStore()
    reminders.resetScope()
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full')
    })
    expect(reminders.dismissOne('noon_2026-10-20')).toBe(true)
    reminders.check()
    expect(reminders.reminderItems).toEqual([])
  })

  it('shows nothing signed out', () => {
    vi.setSystemTime(at(12, 0))
    const reminders = useReminderStore()
    reminders.resetScope()
    reminders.check()
    expect(reminders.reminderItems).toEqual([])
  })
})

describe('todo reminders', () => {
  const todo = (id: unknown, status: string, title?: string) => ({ id, status, title })

  it.each([
    ['21:59', null, [21, 59]],
    ['22:00', 'evening', [22, 0]],
    ['23:30', 'evening', [23, 30]],
    ['23:31', null, [23, 31]],
    ['08:59', null, [8, 59]],
    ['09:00', 'morning', [9, 0]],
    ['10:30', 'morning', [10, 30]],
    ['10:31', null, [10, 31]],
  ])('at %s the open window is %s', async (_label, window, [hours, minutes]) => {
    vi.setSystemTime(at(hours, minutes))
    todosByDay = { '2026-10-20': [todo(5, 'pending', '写周报')], '2026-10-19': [todo(6, 'in-progress', '')] }
    signIn(1)
    const reminders = useReminderStore()
    await reminders.checkTodos()
    if (window === null) {
      expect(todoReads).toEqual([])
      expect(reminders.todoReminderItems).toEqual([])
    } else if (window === 'evening') {
      expect(reminders.todoReminderItems).toEqual([
        {
          id: 'todo_night_2026-10-20_5',
          title: '待办收尾提醒',
          content: '「写周报」今天还未完成，点击查看任务。',
          target: '/todo?date=2026-10-20&highlight=5',
          icon: 'check-box',
        },
      ])
    } else {
      expect(reminders.todoReminderItems).toEqual([
        {
          id: 'todo_morning_2026-10-20_6',
          title: '昨日遗留提醒',
          content: '「未命名待办」昨天尚未完成，点击查看任务。',
          target: '/todo?date=2026-10-19&highlight=6',
          icon: 'clock-history',
        },
      ])
    }
  })

  it('counts only pending and in-progress todos with a positive whole id', async () => {
    vi.setSystemTime(at(22, 10))
    todosByDay = {
      '2026-10-20': [
        todo(1, 'pending', 'a'),
        todo(2, 'in-progress', 'b'),
        todo(3, 'completed', 'c'),
        todo(4, 'cancelled', 'd'),
        todo(0, 'pending', 'e'),
        todo(2.5, 'pending', 'f'),
        todo('7', 'pending', 'g'),
      ],
    }
    signIn(1)
    const reminders = useReminderStore()
    await reminders.checkTodos()
    expect(ids(reminders.todoReminderItems)).toEqual(['todo_night_2026-10-20_1', 'todo_night_2026-10-20_2'])

    // Completing a todo removes its reminder at the next minute's check.
    todosByDay['2026-10-20'][0] = todo(1, 'completed', 'a')
    vi.setSystemTime(at(22, 11))
    await reminders.checkTodos()
    expect(ids(reminders.todoReminderItems)).toEqual(['todo_night_2026-10-20_2'])
  })

  it('drops a check that returns after its window closed or after the account changed', async () => {
    vi.setSystemTime(at(23, 29, 50))
    todosByDay = { '2026-10-20': [todo(1, 'pending', 'a')] }
    signIn(1)
    const reminders = useReminderStore()
    let release: () => void = () => undefined
    vi.mocked(notificationsApi.todosOfDay).mockImplementationOnce(
      () => new Promise((resolve) => (release = () => resolve(todosByDay['2026-10-20']))),
    )
    const late = reminders.checkTodos()
    // A second check while the first runs reuses it.
    const again = reminders.checkTodos()
    expect(todoReads).toEqual([])
    vi.setSystemTime(at(23, 31, 5))
    release()
    await Promise.all([late, again])
    expect(vi.mocked(notificationsApi.todosOfDay)).toHaveBeenCalledTimes(1)
    expect(reminders.todoReminderItems).toEqual([])

    vi.setSystemTime(at(22, 30))
    vi.mocked(notificationsApi.todosOfDay).mockImplementationOnce(
      () => new Promise((resolve) => (release = () => resolve(todosByDay['2026-10-20']))),
    )
    const switched = reminders.checkTodos()
    signIn(2)
    release()
    await switched
    expect(reminders.todoReminderItems).toEqual([])
  })

  it('keeps the list when a read fails and empties it when switched off', async () => {
    vi.setSystemTime(at(22, 30))
    todosByDay = { '2026-10-20': [todo(1, 'pending', 'a')] }
    signIn(1)
    const reminders = useReminderStore()
    await reminders.checkTodos()
    expect(reminders.todoReminderItems).toHaveLength(1)
    vi.mocked(notificationsApi.todosOfDay).mockRejectedValueOnce(new Error('offline'))
    await reminders.checkTodos()
    expect(reminders.todoReminderItems).toHaveLength(1)

    reminders.saveTodoSettings({ ...reminders.todoSettings, nightCheck: false })
    expect(reminders.todoReminderItems).toEqual([])
  })

  it('remembers a dismissed todo reminder for that user', async () => {
    vi.setSystemTime(at(9, 30))
    todosByDay = { '2026-10-19': [todo(8, 'pending', 'x'), todo(9, 'pending', 'y')] }
    signIn(1)
    const reminders = useReminderStore()
    await reminders.checkTodos()
    expect(reminders.dismiss(['todo_morning_2026-10-20_8'])).toBe(true)
    expect(ids(reminders.todoReminderItems)).toEqual(['todo_morning_2026-10-20_9'])
    await reminders.checkTodos()
    expect(ids(reminders.todoReminderItems)).toEqual(['todo_morning_2026-10-20_9'])
  })
})
