/**
 * What the record pages take of the areas above them: the todos a record links to, the plans of
 * the week view with their editor, and focus sessions. Records never import those areas; the
 * frame installs these links when the application starts (client/areaLinks.ts), and the parts
 * load the first time a page asks for them.
 */
import { defineAsyncComponent, shallowRef, type Component } from 'vue'

export type RecordTodoStatus = 'pending' | 'in-progress' | 'completed' | 'cancelled'

/** A todo as the record pages read it. */
export interface RecordTodo {
  id: number
  title: string
  status: RecordTodoStatus
  progress?: number
  tags?: string[]
  tag?: string
  taskDate?: string | null
  plannedStartTime?: string | null
  plannedEndTime?: string | null
  completedAt?: string | null
}

export interface RecordTodoLinks {
  /** Grows with every todo write of this or another window; reactive. */
  changeRevision(): number
  /** Every todo of the account, or null when they cannot be read. */
  all(): Promise<RecordTodo[] | null>
  /** One todo as the service has it now, read with the given session. */
  read(id: number, session: { token?: string; baseURL?: string }): Promise<RecordTodo | null>
  /** Sets the status the way the todo lists do (a record was written for it). */
  setStatus(todo: RecordTodo, status: RecordTodoStatus, viewDate: string): Promise<unknown>
  /** Starts a pending todo a record was linked to (status and a first bit of progress). */
  startLinked(todo: RecordTodo): Promise<unknown>
  /** Plans a todo on a day between two wall clocks of `zone` ("YYYY-MM-DDTHH:mm"). */
  plan(id: number, slot: { date: string; start: string; end: string }, zone: string): Promise<unknown>
  /** Saves what the todo editor submitted (its new tags enter the library first). */
  createFromEditor(payload: unknown): Promise<unknown>
  /** The service's words for a failed todo write. */
  failureText(failure: unknown, fallback: string): string
  /** The todo editor dialog. */
  editor: Component
}

export interface RecordFocusLinks {
  /** Opens the focus panel for a subject, or says which session already runs. */
  openFor(subject: {
    title: string
    tags?: string[]
    source?: 'quick_record'
    sourceId?: number
  }): 'ok' | 'busy'
  /** The running session's quick capture, shown above the record page. */
  captureBox: Component
}

export interface RecordLinks {
  todos: RecordTodoLinks
  focus: RecordFocusLinks
}

let loader: (() => Promise<RecordLinks>) | null = null
let loading: Promise<RecordLinks> | null = null
const loaded = shallowRef<RecordLinks | null>(null)

export function installRecordLinks(load: () => Promise<RecordLinks>): void {
  loader = load
  loading = null
  loaded.value = null
}

export function recordLinks(): Promise<RecordLinks> {
  if (!loader) return Promise.reject(new Error('record links are not installed'))
  loading ??= loader().then((links) => (loaded.value = links))
  return loading
}

/** The todo change count; undefined until the links are loaded. Reactive. */
export function todoChangeRevision(): number | undefined {
  if (!loaded.value) void recordLinks().catch(() => undefined)
  return loaded.value?.todos.changeRevision()
}

/** A component of the links, drawn once they are loaded. */
export function linkedComponent(pick: (links: RecordLinks) => Component): Component {
  return defineAsyncComponent(() => recordLinks().then(pick))
}
