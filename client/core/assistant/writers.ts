// What the assistant needs of the areas above the core, handed in once at start-up (see
// client/assistantWriters.ts): the core itself never imports records or todos.

import type { RecordBody, TodoBody } from './cards'

export interface AssistantWriters {
  /** The account's tag library (`customTags`). */
  library(): string[]
  /** Adds paths to the library with one profile save. */
  addTags(paths: string[]): Promise<void>
  /** POST /records; rejects with the service's words on a refusal. Tells the record store to reload. */
  saveRecord(body: RecordBody): Promise<void>
  /** POST /todos; rejects likewise. */
  saveTodo(body: TodoBody): Promise<void>
  /** Reads a local "YYYY-MM-DDTHH:mm" of the account zone as an ISO instant; throws when it cannot. */
  toInstant(wall: string): string
  /** The page's day and zone, so that "今天" means the user's today. */
  context(): { referenceDate: string; timeZone: string; now: string }
  /** The page-local todo-change signal for one user. */
  announceTodoChange(userId: number | null): void
}

let installed: AssistantWriters | null = null

export function installAssistantWriters(writers: AssistantWriters): void {
  installed = writers
}

export function assistantWriters(): AssistantWriters {
  if (!installed) throw new Error('assistant writers are not installed')
  return installed
}
