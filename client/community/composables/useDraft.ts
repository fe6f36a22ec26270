/**
 * Typed text of the community's forms, kept per account while the person moves between tabs,
 * closes a comment list or leaves the page: a draft lives in session storage until it is sent.
 * Pictures chosen for a post stay in memory for the same account until the page is reloaded.
 */
import { computed, reactive, type WritableComputedRef } from 'vue'
import { useAuthStore } from '@/core/auth/store'

export const DRAFT_KEY_PREFIX = 'qz-community-draft:'

const memory = reactive(new Map<string, string>())
const pictureMemory = new Map<string, File[]>()

function storageKey(userId: number | undefined, key: string): string | null {
  return userId === undefined ? null : `${DRAFT_KEY_PREFIX}${userId}:${key}`
}

function read(full: string): string {
  if (memory.has(full)) return memory.get(full) ?? ''
  try {
    return sessionStorage.getItem(full) ?? ''
  } catch {
    return ''
  }
}

function write(full: string, text: string): void {
  memory.set(full, text)
  try {
    if (text) sessionStorage.setItem(full, text)
    else sessionStorage.removeItem(full)
  } catch {
    // The draft still lives in memory for this page.
  }
}

/** The draft of one form (`key` names it, e.g. "post:discussion" or "comment:12"). */
export function useDraft(key: () => string): WritableComputedRef<string> {
  const auth = useAuthStore()
  return computed({
    get: () => {
      const full = storageKey(auth.user?.id, key())
      return full ? read(full) : ''
    },
    set: (text: string) => {
      const full = storageKey(auth.user?.id, key())
      if (full) write(full, text)
    },
  })
}

/** The pictures chosen for one form, for the same account. */
export function draftPictures(key: string): { get(): File[]; set(files: File[]): void } {
  const auth = useAuthStore()
  return {
    get: () => {
      const full = storageKey(auth.user?.id, key)
      return full ? [...(pictureMemory.get(full) ?? [])] : []
    },
    set: (files: File[]) => {
      const full = storageKey(auth.user?.id, key)
      if (!full) return
      if (files.length > 0) pictureMemory.set(full, [...files])
      else pictureMemory.delete(full)
    },
  }
}
