/**
 * Entries of the todo workspace's header that other areas provide: the search dialog, the export
 * and batch entry. Each shows in the header only once something registered it; registering
 * returns the function that takes it back.
 */
import { shallowReactive } from 'vue'

export interface TodoWorkspaceHookContext {
  /** The day the today tab shows ("YYYY-MM-DD"). */
  day: string
  /** Where new todos go: a day, or the inbox. */
  location: 'scheduled' | 'inbox'
}

export type TodoWorkspaceHook = (context: TodoWorkspaceHookContext) => void
export type TodoWorkspaceHookName = 'search' | 'export' | 'batch'

const hooks = shallowReactive<Partial<Record<TodoWorkspaceHookName, TodoWorkspaceHook>>>({})

export function registerTodoWorkspaceHook(name: TodoWorkspaceHookName, hook: TodoWorkspaceHook): () => void {
  hooks[name] = hook
  return () => {
    if (hooks[name] === hook) delete hooks[name]
  }
}

export function todoWorkspaceHook(name: TodoWorkspaceHookName): TodoWorkspaceHook | undefined {
  return hooks[name]
}
