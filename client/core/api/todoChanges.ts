/**
 * The two todo-change signals of a window. `signalTodosChanged` follows every todo write: it calls
 * this window's subscribers and tells the other windows of the application over a broadcast
 * channel. `announceTodoChange` is the page-local signal of one user's views (the assistant saves
 * through it), which reloads each subscribed view once.
 */

export const TODOS_CHANGED_CHANNEL = 'corvalesse-todos-changed'
export const TODOS_CHANGED_MESSAGE = 'changed'

type Listener = () => void

const subscribers = new Set<Listener>()
let channel: BroadcastChannel | null = null

function openChannel(): BroadcastChannel | null {
  try {
    return typeof BroadcastChannel === 'function' ? new BroadcastChannel(TODOS_CHANGED_CHANNEL) : null
  } catch {
    return null
  }
}

function callSubscribers(): void {
  for (const listener of [...subscribers]) {
    try {
      listener()
    } catch (failure) {
      // One broken view must not keep the others stale, nor fail the write that signalled.
      console.error('[todos] change subscriber failed:', failure)
    }
  }
}

/** Calls `listener` after every todo write in this or another window; returns the unsubscribe. */
export function subscribeTodosChanged(listener: Listener): () => void {
  subscribers.add(listener)
  if (subscribers.size === 1 && !channel) {
    channel = openChannel()
    if (channel) {
      channel.onmessage = (event: MessageEvent) => {
        if (event.data === TODOS_CHANGED_MESSAGE) callSubscribers()
      }
    }
  }
  let active = true
  return () => {
    if (!active) return
    active = false
    subscribers.delete(listener)
    if (subscribers.size === 0 && channel) {
      try {
        channel.close()
      } catch {
        // Closing a channel cannot fail in a way the page could act on.
      }
      channel = null
    }
  }
}

/** Tells this window and every other one that todos changed. Never throws. */
export function signalTodosChanged(): void {
  callSubscribers()
  const own = channel
  const sender = own ?? openChannel()
  if (!sender) return
  try {
    sender.postMessage(TODOS_CHANGED_MESSAGE)
  } catch {
    // Other windows then catch up at their next own refresh.
  } finally {
    if (!own) {
      try {
        sender.close()
      } catch {
        // See above.
      }
    }
  }
}

/**
 * Runs `reload` on the next turn of the event loop, never twice at once: a request that comes in
 * while one runs makes it run exactly once more, however many came in.
 */
export function createReloadRunner(reload: () => unknown): { request: () => void; cancel: () => void } {
  let scheduled: ReturnType<typeof setTimeout> | null = null
  let running = false
  let again = false
  let cancelled = false

  async function run(): Promise<void> {
    scheduled = null
    running = true
    try {
      await reload()
    } catch (failure) {
      console.error('[todos] reload after a change failed:', failure)
    } finally {
      running = false
    }
    if (again && !cancelled) {
      again = false
      schedule()
    }
  }

  function schedule(): void {
    if (scheduled || cancelled) return
    scheduled = setTimeout(() => void run(), 0)
  }

  return {
    request() {
      if (cancelled) return
      if (running) again = true
      else schedule()
    },
    cancel() {
      cancelled = true
      if (scheduled) clearTimeout(scheduled)
      scheduled = null
    },
  }
}

const userListeners = new Map<number, Set<Listener>>()

/** The page-local signal: every view subscribed for `userId` reloads once. */
export function announceTodoChange(userId: number | null | undefined): void {
  if (typeof userId !== 'number') return
  for (const listener of [...(userListeners.get(userId) ?? [])]) listener()
}

/** Subscribes a view of `userId` to the page-local signal; returns the unsubscribe. */
export function onTodoChange(userId: number, reload: () => unknown): () => void {
  const runner = createReloadRunner(reload)
  const listener = () => runner.request()
  let listeners = userListeners.get(userId)
  if (!listeners) {
    listeners = new Set()
    userListeners.set(userId, listeners)
  }
  listeners.add(listener)
  return () => {
    runner.cancel()
    const current = userListeners.get(userId)
    current?.delete(listener)
    if (current && current.size === 0) userListeners.delete(userId)
  }
}
