import { describe, expect, it } from 'vitest'
import type { Todo, TodoChanges } from '../types'
import { addTagToEach, assignTodo } from './inboxActions'

const todo = (id: number, rest: Partial<Todo> = {}): Todo => ({
  id,
  title: `t${id}`,
  status: 'pending',
  ...rest,
})
const DAY = {
  taskDate: '2027-01-07',
  plannedStartTime: '2027-01-07T07:00',
  plannedEndTime: '2027-01-07T21:00',
}

/** Records every write in order; `failOn` lists the write numbers (1-based) that are refused. */
function fakeSteps(options: { failOn?: number[]; current?: () => boolean } = {}) {
  const writes: [number, TodoChanges][] = []
  const dropped: number[] = []
  let reads = 0
  return {
    writes,
    dropped,
    reads: () => reads,
    steps: {
      update: async (id: number, changes: TodoChanges) => {
        writes.push([id, changes])
        if (options.failOn?.includes(writes.length)) throw new Error('refused')
      },
      isCurrent: options.current ?? (() => true),
      dropped: (id: number) => void dropped.push(id),
      reread: async () => void (reads += 1),
    },
  }
}

describe('giving an inbox todo a day', () => {
  it('moves a parent with its subtasks, the subtasks taking only the day', async () => {
    const fake = fakeSteps()
    const inbox = [todo(1), todo(2, { parentId: 1 }), todo(3, { parentId: 1 }), todo(4)]
    expect(await assignTodo(inbox[0], inbox, DAY, fake.steps)).toBe('done')
    expect(fake.writes).toEqual([
      [1, DAY],
      [2, { taskDate: '2027-01-07' }],
      [3, { taskDate: '2027-01-07' }],
    ])
    expect(fake.dropped).toEqual([1])
    expect(fake.reads()).toBe(1)
  })

  it.each([
    ['the last inbox subtask brings its parent along', [todo(1), todo(2, { parentId: 1 })], [2, 1], 2],
    [
      'a subtask with a sibling left in the inbox moves alone',
      [todo(1), todo(2, { parentId: 1 }), todo(3, { parentId: 1 })],
      [2],
      1,
    ],
  ])('%s', async (_name, inbox, written, reads) => {
    const fake = fakeSteps()
    expect(await assignTodo(inbox[1], inbox, DAY, fake.steps)).toBe('done')
    expect(fake.writes.map(([id]) => id)).toEqual(written)
    expect(fake.writes.every(([, changes]) => changes === DAY)).toBe(true)
    expect(fake.reads()).toBe(reads)
  })

  it.each([
    ['the todo itself refused', [1], 'failed', []],
    ['a subtask refused after the todo was saved', [2], 'partial', [1]],
  ] as const)('%s is %s', async (_name, failOn, outcome, dropped) => {
    const fake = fakeSteps({ failOn: [...failOn] })
    const inbox = [todo(1), todo(2, { parentId: 1 })]
    expect(await assignTodo(inbox[0], inbox, DAY, fake.steps)).toBe(outcome)
    expect(fake.dropped).toEqual(dropped)
  })

  it('stops after the first write when the view closed meanwhile', async () => {
    const fake = fakeSteps({ current: () => false })
    const inbox = [todo(1), todo(2, { parentId: 1 })]
    expect(await assignTodo(inbox[0], inbox, DAY, fake.steps)).toBe('stale')
    expect(fake.writes).toHaveLength(1)
    expect(fake.dropped).toEqual([])
  })
})

describe('one tag for several todos', () => {
  it('keeps going past a full todo and a refusal and names both', async () => {
    const writes: [number, TodoChanges][] = []
    const full = todo(2, { tags: 'abcdefghij'.split('') })
    const failed = await addTagToEach(
      [todo(1, { tag: '工作' }), full, todo(3), todo(4)],
      '旅行',
      async (id, changes) => {
        writes.push([id, changes])
        if (id === 3) throw new Error('refused')
      },
    )
    expect(failed).toEqual([2, 3])
    expect(writes).toEqual([
      [1, { tags: ['工作', '旅行'], tag: '工作' }],
      [3, { tags: ['旅行'], tag: '旅行' }],
      [4, { tags: ['旅行'], tag: '旅行' }],
    ])
  })
})
