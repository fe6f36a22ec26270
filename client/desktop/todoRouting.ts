/**
 * The main window's side of the todo hand-over with the shell. The shell keeps one todo link (a
 * request number and a route) and tells the page when one arrives; the receiver shows that route
 * once the user is signed in (sign-in first when not), acknowledges the number, and handles each
 * number once. Links are coalesced by number, so a late or repeated link never wins over a newer.
 */
import type { Router } from 'vue-router'
import { DESKTOP_BRIDGE_KEY } from '@/core/desktopStart'

export interface TodoLink {
  requestId: number
  path: string
}

const TODO_PATH = '/todo'
const DAY = /^\d{4}-\d{2}-\d{2}$/
const TODO_ID = /^[1-9]\d{0,15}$/
const RETRY_LIMIT = 3

/** "/todo", optionally with the day to show (`date`) and the todo to open (`highlight`). */
export function isValidTodoLink(link: unknown): link is TodoLink {
  const candidate = link as Partial<TodoLink> | null
  if (typeof candidate !== 'object' || candidate === null) return false
  const { requestId, path } = candidate
  if (typeof requestId !== 'number' || !Number.isSafeInteger(requestId) || requestId <= 0) return false
  if (typeof path !== 'string') return false
  if (path === TODO_PATH) return true
  if (!path.startsWith(`${TODO_PATH}?`)) return false
  const query = new URLSearchParams(path.slice(TODO_PATH.length + 1))
  const keys = [...query.keys()]
  if (new Set(keys).size !== keys.length) return false
  return keys.every((key) =>
    key === 'date' ? DAY.test(query.get(key)!) : key === 'highlight' ? TODO_ID.test(query.get(key)!) : false,
  )
}

export interface TodoLinkReceiverOptions {
  router: Router
  isSignedIn: () => boolean
  acknowledge: (requestId: number) => Promise<unknown>
}

export function createTodoLinkReceiver({ router, isSignedIn, acknowledge }: TodoLinkReceiverOptions) {
  let current: TodoLink | null = null
  let lastHandled = 0
  let busy = false
  let timer: ReturnType<typeof setTimeout> | null = null
  let attempts = 0
  let disposed = false

  function schedule(delay: number): void {
    if (disposed || !current) return
    if (timer) clearTimeout(timer)
    timer = setTimeout(() => {
      timer = null
      void run()
    }, delay)
  }

  async function run(): Promise<void> {
    if (disposed || busy || !current) return
    busy = true
    const link = current
    const stillCurrent = () => !disposed && current === link
    try {
      await router.isReady()
      if (!stillCurrent()) return
      const target = isSignedIn() ? link.path : '/login'
      const shown = router.currentRoute.value
      if ((target === '/login' ? shown.path : shown.fullPath) !== target) await router.push(target)
      if (!stillCurrent()) return
      if (router.currentRoute.value.path === TODO_PATH && isSignedIn()) {
        await acknowledge(link.requestId)
        lastHandled = Math.max(lastHandled, link.requestId)
        if (current === link) current = null
      } else if (isSignedIn() && attempts < RETRY_LIMIT) {
        attempts += 1
        schedule(400)
      }
    } catch (failure) {
      console.error('[desktop] opening a handed-over todo failed:', failure)
      if (attempts < RETRY_LIMIT) {
        attempts += 1
        schedule(500)
      }
    } finally {
      busy = false
      if (current && current !== link) schedule(0)
    }
  }

  // A hand-over that had to wait for sign-in finishes after the next navigation.
  const removeHook = router.afterEach(() => {
    if (!busy && current && isSignedIn()) {
      attempts = 0
      schedule(400)
    }
  })

  return {
    receive(link: unknown): void {
      if (disposed || !isValidTodoLink(link) || link.requestId <= lastHandled) return
      if (current && current.requestId >= link.requestId) return
      current = { requestId: link.requestId, path: link.path }
      attempts = 0
      schedule(0)
    },
    dispose(): void {
      disposed = true
      if (timer) clearTimeout(timer)
      timer = null
      removeHook()
    },
  }
}

interface DesktopBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>
  listen: (event: string, handler: (message: { payload: unknown }) => void) => () => void
}

/** Starts the receiver against the shell; fails when the page has no desktop shell. */
export async function startDesktopTodoRouting(options: {
  router: Router
  isSignedIn: () => boolean
}): Promise<void> {
  const desktop = (window as unknown as Record<string, DesktopBridge | undefined>)[DESKTOP_BRIDGE_KEY]
  if (!desktop || typeof desktop.invoke !== 'function' || typeof desktop.listen !== 'function')
    throw new Error('desktop shell not present')
  const receiver = createTodoLinkReceiver({
    ...options,
    acknowledge: (requestId) => desktop.invoke('acknowledge_todo_route', { requestId }),
  })
  const unlisten = desktop.listen('desktop-todo-route', (message) => receiver.receive(message.payload))
  window.addEventListener(
    'pagehide',
    () => {
      receiver.dispose()
      unlisten()
    },
    { once: true },
  )
  receiver.receive(await desktop.invoke('pending_todo_route'))
}
