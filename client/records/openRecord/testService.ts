// Test support for the capture and open-record tests: a small in-memory stand-in for the service
// endpoints a save touches (records batch, profile, todos), a signed-in session, and helpers that
// answer in-app questions and read notices. Not imported by the application.

import { http, HttpResponse } from 'msw'
import type { SetupServer } from 'msw/node'
import { useAuthStore } from '@/core/auth/store'
import type { User } from '@/core/auth/types'
import { answerChoice, choiceQueue, type PendingChoice } from '@/core/choice'
import { toastQueue } from '@/core/toast'
import type { RecordTodo as Todo } from '../links'
import type { WireRecord, WireRecordInput } from '../types'
import { until } from '@/testing/until'

export const ZONE = 'Asia/Shanghai'
export const DAY = '2026-03-10'

/** A gate a handler waits on, so a test can act while a request is in flight. */
export function hold() {
  let open!: () => void
  const opened = new Promise<void>((resolve) => (open = resolve))
  return { open, opened }
}

export interface FakeService {
  user: User
  batches: WireRecordInput[][]
  profileUpdates: { settings?: Record<string, unknown> }[]
  todos: Map<number, Todo>
  todoUpdates: { id: number; body: Record<string, unknown> }[]
  /** Replaces the normal batch reply (a refusal, a lost connection, a held reply). */
  batchReply: ((bodies: WireRecordInput[]) => Response | Promise<Response>) | null
  profileReply: (() => Response | Promise<Response>) | null
}

export function installFakeService(server: SetupServer, user: User): FakeService {
  const service: FakeService = {
    user: structuredClone(user),
    batches: [],
    profileUpdates: [],
    todos: new Map(),
    todoUpdates: [],
    batchReply: null,
    profileReply: null,
  }
  let nextId = 100
  server.use(
    http.post('*/records/batch', async ({ request }) => {
      const bodies = (await request.json()) as WireRecordInput[]
      service.batches.push(bodies)
      if (service.batchReply) return service.batchReply(bodies)
      const records: WireRecord[] = bodies.map((body) => ({
        ...body,
        id: nextId++,
        userId: service.user.id,
        createdAt: new Date().toISOString(),
      }))
      return HttpResponse.json({ success: true, data: { records } })
    }),
    http.put('*/auth/profile', async ({ request }) => {
      const body = (await request.json()) as { settings?: Record<string, unknown> }
      service.profileUpdates.push(body)
      if (service.profileReply) return service.profileReply()
      // Keys sent replace the stored ones and null removes one, as the service merges them.
      const settings: Record<string, unknown> = { ...service.user.settings }
      for (const [key, value] of Object.entries(body.settings ?? {})) {
        if (value === null) delete settings[key]
        else settings[key] = value
      }
      service.user = { ...service.user, settings }
      return HttpResponse.json({ success: true, data: { user: service.user } })
    }),
    http.get('*/auth/me', () => HttpResponse.json({ success: true, data: { user: service.user } })),
    http.get('*/todos/:id', ({ params }) => {
      const todo = service.todos.get(Number(params.id))
      return todo
        ? HttpResponse.json({ success: true, data: todo })
        : HttpResponse.json({ success: false, message: '任务不存在' }, { status: 404 })
    }),
    http.put('*/todos/:id', async ({ params, request }) => {
      const id = Number(params.id)
      const body = (await request.json()) as Record<string, unknown>
      service.todoUpdates.push({ id, body })
      const todo = { ...(service.todos.get(id) as Todo), ...body } as Todo
      service.todos.set(id, todo)
      return HttpResponse.json({ success: true, data: todo })
    }),
    http.get('*/todos', () => HttpResponse.json({ success: true, data: [...service.todos.values()] })),
  )
  return service
}

/** Signs `user` in on this page, as the session store would after a sign-in. */
export function signIn(user: User, token: string) {
  const auth = useAuthStore()
  auth.user = structuredClone(user)
  auth.token = token
  localStorage.setItem('auth_token', token)
  return auth
}

/** Waits for the next in-app question and answers it with the option `id` (null: dismissed). */
export async function answerNext(id: string | null): Promise<PendingChoice> {
  await until(() => {
    if (choiceQueue.length === 0) throw new Error('no question asked')
  })
  const question = choiceQueue[0]
  answerChoice(question.id, id)
  return question
}

export function toastTexts(kind?: string): string[] {
  return toastQueue.filter((entry) => !kind || entry.kind === kind).map((entry) => entry.message)
}

export function resetNotices(): void {
  toastQueue.splice(0)
  for (const question of choiceQueue.splice(0)) question.resolve(null)
}

/** The instant of a wall-clock time in the test zone (UTC+8, no daylight saving). */
export function at(date: string, time: string): string {
  return new Date(`${date}T${time}:00+08:00`).toISOString()
}
