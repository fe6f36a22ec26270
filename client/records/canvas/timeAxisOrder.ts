// Which way every record view runs its time axis: "asc" puts 00:00 at the top, "desc" puts 24:00
// there. One choice for all record views of all windows, kept in local storage.

import { getCurrentScope, onScopeDispose, readonly, ref, type Ref } from 'vue'

export type TimeAxisOrder = 'asc' | 'desc'

export const TIME_AXIS_ORDER_KEY = 'qz-time-axis-order'

/** Anything but a stored "desc" reads as the default "asc". */
export function parseTimeAxisOrder(value: unknown): TimeAxisOrder {
  return value === 'desc' ? 'desc' : 'asc'
}

function localStore(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage
  } catch {
    return null
  }
}

export function readTimeAxisOrder(): TimeAxisOrder {
  try {
    return parseTimeAxisOrder(localStore()?.getItem(TIME_AXIS_ORDER_KEY))
  } catch {
    return 'asc'
  }
}

/** Items that are sorted earliest first, in the order the axis shows them from top to bottom. */
export function inAxisOrder<T>(items: readonly T[], order: TimeAxisOrder): T[] {
  return order === 'desc' ? [...items].reverse() : [...items]
}

// Every view of this window shares one ref, so switching in one view moves the others at once.
let shared: Ref<TimeAxisOrder> | null = null
let users = 0

function onStorage(event: StorageEvent) {
  // A cleared storage (key null) falls back to the default like a removed key.
  if (shared && (event.key === TIME_AXIS_ORDER_KEY || event.key === null)) {
    shared.value = parseTimeAxisOrder(event.key === null ? null : event.newValue)
  }
}

function sharedOrder(): Ref<TimeAxisOrder> {
  if (!shared) shared = ref(readTimeAxisOrder())
  return shared
}

/**
 * The shared order. While at least one user is alive, a change made in another window (a
 * `storage` event) takes effect here at once.
 */
export function useTimeAxisOrder() {
  const order = sharedOrder()
  if (getCurrentScope()) {
    if (users === 0) {
      // Another window may have changed it while no view of this one was listening.
      order.value = readTimeAxisOrder()
      window.addEventListener('storage', onStorage)
    }
    users += 1
    onScopeDispose(() => {
      users -= 1
      if (users === 0) window.removeEventListener('storage', onStorage)
    })
  }

  function setOrder(next: TimeAxisOrder) {
    order.value = next
    try {
      localStore()?.setItem(TIME_AXIS_ORDER_KEY, next)
    } catch {
      // Without storage the choice still holds for this window.
    }
  }

  return {
    order: readonly(order),
    setOrder,
    toggleOrder: () => setOrder(order.value === 'asc' ? 'desc' : 'asc'),
  }
}
