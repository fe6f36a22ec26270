import { describe, expect, it } from 'vitest'
import type { Todo } from '../types'
import { checkItem, createItems, itemDraft, newItem, previewLines, setInbox, splitLines } from './batchItems'

const defaults = {
  location: 'scheduled' as const,
  day: '2027-01-08',
  today: '2027-01-06',
  zone: 'Asia/Shanghai',
  now: 0,
}

describe('batch lines', () => {
  it.each([
    ['1. 背英语单词', '背英语单词'],
    ['- [x] 买菜', '买菜'],
    ['（2）写周报', '写周报'],
    ['(3) 读书', '读书'],
    ['3、开会', '开会'],
    ['4) 跑步', '跑步'],
    ['[ ] 打电话', '打电话'],
    ['[✔] 交表', '交表'],
    ['•• 散步', '散步'],
    ['2027 年计划', '2027 年计划'],
  ])('"%s" becomes "%s"', (line, title) => {
    expect(splitLines(line)).toEqual([title])
  })

  it('removes only one marker and drops empty lines of either line ending', () => {
    expect(splitLines('1. 2. 买菜\r\n\r\n  \n* 二')).toEqual(['2. 买菜', '二'])
  })

  it('keeps 30 of 31 lines with a warning and keeps duplicates with theirs', () => {
    const many = Array.from({ length: 31 }, (_, index) => `任务${index}`).join('\n')
    expect(previewLines(many)).toMatchObject({ warning: { kind: 'tooMany' } })
    expect(previewLines(many)?.lines).toHaveLength(30)
    expect(previewLines('a\nb\na')).toEqual({ lines: ['a', 'b', 'a'], warning: { kind: 'duplicate' } })
    expect(previewLines(' \n\n')).toBeNull()
  })
})

describe('batch items', () => {
  it('takes the default day and its slot, or the inbox without times', () => {
    const item = newItem('写方案', defaults)
    expect(item).toMatchObject({
      day: '2027-01-08',
      plannedStart: '2027-01-08T09:00',
      plannedEnd: '2027-01-08T09:30',
    })
    expect(item.clientId).toMatch(/^batch-todo-0-\d+$/)
    expect(newItem('x', defaults).clientId).not.toBe(item.clientId)
    expect(newItem('x', { ...defaults, location: 'inbox' })).toMatchObject({ day: null, plannedStart: '' })
  })

  it.each([
    [{ title: '  ' }, 'emptyTitle'],
    [{ day: null }, 'noDay'],
    [{ hasPlannedTime: true, plannedEnd: '' }, 'incompleteTime'],
    [{ hasPlannedTime: true, plannedEnd: '2027-01-08T09:00' }, 'endNotAfterStart'],
    [{ hasPlannedTime: true }, null],
  ])('check of %j is %s', (change, failure) => {
    expect(checkItem({ ...newItem('a', defaults), ...change })).toBe(failure)
  })

  it('sends planned times only when asked, and an inbox item without a day', () => {
    const item = newItem(' 写方案 ', defaults)
    item.tags = ['工作']
    expect(itemDraft(item, 'Asia/Shanghai', undefined)).toEqual({
      title: '写方案',
      description: '',
      tags: ['工作'],
      tag: '工作',
      taskDate: '2027-01-08',
      status: 'pending',
      priority: 2,
      isImportant: false,
      progress: 0,
      level: 0,
      noteColor: 'yellow',
    })
    item.hasPlannedTime = true
    expect(itemDraft(item, 'Asia/Shanghai', 'in-progress')).toMatchObject({
      plannedStartTime: '2027-01-08T09:00',
      status: 'in-progress',
    })
    setInbox(item)
    expect(itemDraft(item, 'Asia/Shanghai', undefined)).toMatchObject({ taskDate: null })
    expect(itemDraft(item, 'Asia/Shanghai', undefined)).not.toHaveProperty('plannedStartTime')
  })
})

describe('creating a batch', () => {
  function run() {
    const made: string[] = []
    const created = new Map<string, Todo>()
    let refuse = ''
    const steps = {
      create: async (item: { title: string }) => {
        made.push(item.title)
        if (item.title === refuse) throw new Error('服务拒绝')
        return { id: made.length, title: item.title, status: 'pending' } as Todo
      },
      checkText: (failure: string) => failure,
      failureText: (failure: unknown) => (failure as Error).message,
    }
    return { made, created, steps, refuseNext: (title: string) => (refuse = title) }
  }

  it('creates the first and third when the second has an empty title, and marks the second', async () => {
    const batch = run()
    const items = ['一', ' ', '三'].map((title) => newItem(title, defaults))
    await createItems(items, batch.created, batch.steps)
    expect(batch.made).toEqual(['一', '三'])
    expect(items.map((item) => [item.status, item.errorMessage, item.expanded])).toEqual([
      ['success', '', false],
      ['error', 'emptyTitle', true],
      ['success', '', false],
    ])
  })

  it('never creates an item twice, however often it runs; a refused one is created on the retry', async () => {
    const batch = run()
    const items = ['一', '二'].map((title) => newItem(title, defaults))
    batch.refuseNext('二')
    await createItems(items, batch.created, batch.steps)
    expect(items[1]).toMatchObject({ status: 'error', errorMessage: '服务拒绝' })
    batch.refuseNext('')
    await createItems(items, batch.created, batch.steps)
    await createItems(items, batch.created, batch.steps)
    expect(batch.made).toEqual(['一', '二', '二'])
    expect(items.map((item) => item.status)).toEqual(['success', 'success'])
    expect([...batch.created.values()].map((todo) => todo.title)).toEqual(['一', '二'])
  })
})
