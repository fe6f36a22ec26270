/**
 * Where the todo views hand a todo to the focus timer. The timer registers itself once it is
 * loaded; until then no "start focus" button is shown.
 */
import { shallowRef } from 'vue'

export interface FocusTodo {
  id: number
  title: string
  estimatedTime?: number
  actualTime?: number
  tags: string[]
}

export interface FocusStarter {
  /** The running focus's todo title ("" for a free focus), or null when none runs. */
  runningTitle: () => string | null
  start: (todo: FocusTodo) => void | Promise<void>
}

const starter = shallowRef<FocusStarter | null>(null)

export function registerFocusStarter(next: FocusStarter | null): void {
  starter.value = next
}

export function focusStarter(): FocusStarter | null {
  return starter.value
}
