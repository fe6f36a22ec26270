import { onBeforeUnmount, ref } from 'vue'

export const TAG_TOAST_MS = 4000

export type TagToastKind = 'success' | 'error' | 'info'

/** The tag page's own status line: one message at a time, a new one replaces the old. */
export function useTagToast(durationMs = TAG_TOAST_MS) {
  const message = ref<string | null>(null)
  const kind = ref<TagToastKind>('info')
  let timer: ReturnType<typeof setTimeout> | undefined

  function hide(): void {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
    message.value = null
  }

  function show(text: string, as: TagToastKind = 'info'): void {
    hide()
    message.value = text
    kind.value = as
    timer = setTimeout(hide, durationMs)
  }

  onBeforeUnmount(hide)

  return { message, kind, show, hide }
}

export type TagToast = ReturnType<typeof useTagToast>
