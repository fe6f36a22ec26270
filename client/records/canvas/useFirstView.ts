// The one automatic scroll of a visit. It waits until the page is laid out and is dropped as soon
// as the user has shown where they want to be: any scroll, touch, click or key, or a focused field.

import { onBeforeUnmount, onMounted } from 'vue'

const USER_SIGNALS = ['wheel', 'touchstart', 'pointerdown', 'mousedown', 'keydown'] as const

/** Whether the focus sits where the user is typing, so moving the page would disturb them. */
export function isTypingTarget(element: Element | null): boolean {
  if (!element) return false
  if (element instanceof HTMLElement && element.isContentEditable) return true
  const tag = element.tagName
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true
  if (tag !== 'INPUT') return false
  const type = (element as HTMLInputElement).type
  return !['button', 'submit', 'reset', 'checkbox', 'radio', 'range', 'color', 'file', 'image'].includes(type)
}

export function useFirstView() {
  let done = false
  let userActed = false

  const onUserSignal = () => {
    userActed = true
    unlisten()
  }
  function unlisten() {
    for (const name of USER_SIGNALS) window.removeEventListener(name, onUserSignal, true)
  }

  onMounted(() => {
    for (const name of USER_SIGNALS)
      window.addEventListener(name, onUserSignal, { capture: true, passive: true })
  })
  onBeforeUnmount(unlisten)

  return {
    /** Runs `scroll` unless this visit has already had its first view or the user got there first. */
    run(scroll: () => void) {
      if (done) return
      done = true
      unlisten()
      if (userActed || isTypingTarget(document.activeElement)) return
      scroll()
    },
    /** Something more specific (a highlighted record) took the first view's place. */
    forgo() {
      done = true
      unlisten()
    },
  }
}
