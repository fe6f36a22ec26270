// A page's own assistant entry (the record page's "AI 解析"): while any part of it is on screen
// the floating button hides.

import { ref } from 'vue'

export const pageEntryVisible = ref(false)

/** Watches `element`; returns the function that stops watching. */
export function registerPageEntry(element: Element): () => void {
  if (typeof IntersectionObserver !== 'function') return () => undefined
  const observer = new IntersectionObserver((entries) => {
    pageEntryVisible.value = entries.some((entry) => entry.isIntersecting)
  })
  observer.observe(element)
  return () => {
    observer.disconnect()
    pageEntryVisible.value = false
  }
}
