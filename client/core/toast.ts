import { reactive } from 'vue'

export type ToastKind = 'success' | 'error' | 'warning' | 'info'

export interface ToastOptions {
  title?: string
  /** Stays until closed by hand. */
  persistent?: boolean
}

export interface ToastEntry {
  id: number
  kind: ToastKind
  message: string
  title?: string
  persistent: boolean
}

export const TOAST_DURATION_MS = 2000

/** Toasts on screen, newest last; the notifier host renders them as plain text. */
export const toastQueue = reactive<ToastEntry[]>([])

const timers = new Map<number, ReturnType<typeof setTimeout>>()
let nextId = 1

export function dismissToast(id: number): void {
  const index = toastQueue.findIndex((entry) => entry.id === id)
  if (index >= 0) toastQueue.splice(index, 1)
  const timer = timers.get(id)
  if (timer !== undefined) clearTimeout(timer)
  timers.delete(id)
}

function show(kind: ToastKind, message: string, options: ToastOptions = {}): number {
  const id = nextId++
  const entry: ToastEntry = { id, kind, message: String(message), persistent: options.persistent === true }
  if (options.title) entry.title = options.title
  toastQueue.push(entry)
  if (!entry.persistent)
    timers.set(
      id,
      setTimeout(() => dismissToast(id), TOAST_DURATION_MS),
    )
  return id
}

export const toast = {
  success: (message: string, options?: ToastOptions) => show('success', message, options),
  error: (message: string, options?: ToastOptions) => show('error', message, options),
  warning: (message: string, options?: ToastOptions) => show('warning', message, options),
  info: (message: string, options?: ToastOptions) => show('info', message, options),
}
