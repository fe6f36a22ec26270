// The record pages' links to todos and focus sessions (see records/links.ts), loaded with the first
// record page that asks for them.
import FocusCaptureBox from '@/focus/components/FocusCaptureBox.vue'
import { openFocusFor } from '@/focus/startFocus'
import type { RecordLinks } from '@/records/links'
import { ensureLibraryTags } from '@/tags/ensureLibraryTags'
import { createTodoApi, todoEndpoints, todoFailureText } from '@/todos/api'
import TodoModal, { type TodoSubmit } from '@/todos/editor/TodoModal.vue'
import { localWallClockToStored } from '@/todos/plannedTimes'
import { useTodoStore } from '@/todos/store'
import type { Todo } from '@/todos/types'

export const recordLinks: RecordLinks = {
  todos: {
    changeRevision: () => useTodoStore().changeRevision,
    all: () => useTodoStore().getAllTodos(),
    async read(id, session) {
      const body = await todoEndpoints.get(id, session)
      return body?.success === true && body.data ? body.data : null
    },
    setStatus: (todo, status, viewDate) => useTodoStore().setStatus(todo as Todo, status, viewDate),
    startLinked(todo) {
      const progress = todo.progress ?? 0
      return createTodoApi().updateTodo(
        todo.id,
        { status: 'in-progress', progress: progress === 0 ? 5 : progress },
        { silent: true },
      )
    },
    plan(id, slot, zone) {
      return createTodoApi().updateTodo(
        id,
        {
          taskDate: slot.date,
          plannedStartTime: localWallClockToStored(slot.start, zone),
          plannedEndTime: localWallClockToStored(slot.end, zone),
        },
        { silent: true },
      )
    },
    async createFromEditor(payload) {
      const submit = payload as TodoSubmit
      await ensureLibraryTags(submit.record.tags ?? [])
      await submit.createWithDrafts((record) => useTodoStore().createTodo(record))
    },
    failureText: todoFailureText,
    editor: TodoModal,
  },
  focus: {
    openFor: openFocusFor,
    captureBox: FocusCaptureBox,
  },
}
