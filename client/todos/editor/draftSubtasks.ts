/**
 * Creating a todo with draft subtasks: the parent first, then each subtask. A failed subtask
 * leaves the run resumable, so a retry neither creates the parent again nor repeats a subtask
 * already created.
 */
import { todoTagList } from '../presentation'
import type { Todo, TodoDraft } from '../types'

export const PARENT_WITHOUT_ID = 'Created task has no ID'

export type CreateTodo = (todo: TodoDraft) => Promise<Todo>

export function createDraftRun() {
  let titles: string[] = []
  let parent: Todo | null = null
  let next = 0
  let inFlight: Promise<Todo> | null = null

  /** Remembers the subtask titles of the record about to be submitted (trimmed, blanks dropped). */
  function prepare(drafts: readonly string[]): void {
    if (parent) return
    titles = drafts.map((title) => title.trim()).filter(Boolean)
    next = 0
  }

  function reset(): void {
    titles = []
    parent = null
    next = 0
    inFlight = null
  }

  /** A parent exists and titles remain: the editor shows the resume note. */
  function isPartial(): boolean {
    return parent !== null && next < titles.length
  }

  function run(create: CreateTodo, record: TodoDraft): Promise<Todo> {
    if (!titles.length && !parent) return create(record)
    if (inFlight) return inFlight
    const work = async (): Promise<Todo> => {
      if (!parent) {
        const created = await create(record)
        if (!(Number.isInteger(created?.id) && created.id > 0)) throw new Error(PARENT_WITHOUT_ID)
        parent = created
      }
      const tags = todoTagList(parent)
      while (next < titles.length) {
        await create({
          title: titles[next],
          parentId: parent.id,
          taskDate: parent.taskDate ?? null,
          status: 'pending',
          tags,
          tag: tags[0] ?? '',
          plannedStartTime: '',
          plannedEndTime: '',
        })
        next += 1
      }
      const done = parent
      reset()
      return done
    }
    inFlight = work().finally(() => {
      inFlight = null
    })
    return inFlight
  }

  return {
    prepare,
    reset,
    isPartial,
    run,
    get running() {
      return inFlight !== null
    },
  }
}

export type DraftRun = ReturnType<typeof createDraftRun>
