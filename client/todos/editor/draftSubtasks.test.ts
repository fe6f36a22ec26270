// @vitest-environment node
import { describe, expect, it } from 'vitest'
import type { Todo, TodoDraft } from '../types'
import { PARENT_WITHOUT_ID, createDraftRun } from './draftSubtasks'

function service(failTitles: Set<string>) {
  const created: TodoDraft[] = []
  let nextId = 1
  const create = async (todo: TodoDraft): Promise<Todo> => {
    if (failTitles.has(todo.title)) {
      failTitles.delete(todo.title)
      throw new Error('refused')
    }
    created.push(todo)
    return { ...todo, id: nextId++, status: todo.status ?? 'pending' } as Todo
  }
  return { created, create }
}

describe('creating with draft subtasks', () => {
  it('resumes after a failed subtask without creating the parent or the first subtask again', async () => {
    const { created, create } = service(new Set(['二']))
    const run = createDraftRun()
    const record = { title: '父', taskDate: '2026-03-12', tags: ['工作'] }
    run.prepare([' 一 ', '', '二', '三'])
    await expect(run.run(create, record)).rejects.toThrow('refused')
    expect(run.isPartial()).toBe(true)
    await run.run(create, record)
    expect(created.map((todo) => todo.title)).toEqual(['父', '一', '二', '三'])
    expect(created[1]).toMatchObject({
      parentId: 1,
      taskDate: '2026-03-12',
      tags: ['工作'],
      tag: '工作',
      plannedStartTime: '',
    })
    expect(run.isPartial()).toBe(false)
  })

  it('shares one run between two quick submits and refuses a parent without an id', async () => {
    const { created, create } = service(new Set())
    const run = createDraftRun()
    run.prepare(['一'])
    const record = { title: '父' }
    const [a, b] = [run.run(create, record), run.run(create, record)]
    expect(await a).toBe(await b)
    expect(created).toHaveLength(2)

    const broken = createDraftRun()
    broken.prepare(['一'])
    await expect(broken.run(async () => ({ title: 'x' }) as Todo, record)).rejects.toThrow(PARENT_WITHOUT_ID)
  })
})
