import { nextTick, onBeforeUnmount, ref } from 'vue'
import type { Ref } from 'vue'

/**
 * Open state and keyboard of a button that opens a short menu of `[role^="menuitem"]` buttons.
 * Opening focuses the item marked `aria-checked="true"` (else the first); arrows wrap; Escape
 * and a choice give focus back to the button; a press outside closes without moving focus.
 */
export function useMenuButton(trigger: Ref<HTMLElement | null>, menu: Ref<HTMLElement | null>) {
  const open = ref(false)

  function items(): HTMLElement[] {
    return Array.from(menu.value?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? [])
  }

  function onPointerDown(event: PointerEvent): void {
    const target = event.target as Node
    if (menu.value?.contains(target) || trigger.value?.contains(target)) return
    close({ returnFocus: false })
  }

  async function show(): Promise<void> {
    if (open.value) return
    open.value = true
    // Captured so that a press on another control closes the menu before that control acts.
    document.addEventListener('pointerdown', onPointerDown, true)
    await nextTick()
    const all = items()
    ;(all.find((item) => item.getAttribute('aria-checked') === 'true') ?? all[0])?.focus()
  }

  function close({ returnFocus }: { returnFocus: boolean }): void {
    if (!open.value) return
    open.value = false
    document.removeEventListener('pointerdown', onPointerDown, true)
    if (returnFocus) trigger.value?.focus()
  }

  function toggle(): void {
    if (open.value) close({ returnFocus: true })
    else void show()
  }

  function onTriggerKeydown(event: KeyboardEvent): void {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return
    event.preventDefault()
    void show()
  }

  function onMenuKeydown(event: KeyboardEvent): void {
    if (event.key === 'Escape') {
      event.preventDefault()
      close({ returnFocus: true })
      return
    }
    // Tab leaves the menu the ordinary way; the menu must not stay open behind the focus.
    if (event.key === 'Tab') {
      close({ returnFocus: false })
      return
    }
    const all = items()
    const current = all.indexOf(document.activeElement as HTMLElement)
    const next: Record<string, number> = {
      ArrowDown: (current + 1) % all.length,
      ArrowUp: (current <= 0 ? all.length : current) - 1,
      Home: 0,
      End: all.length - 1,
    }
    if (!(event.key in next) || all.length === 0) return
    event.preventDefault()
    all[next[event.key]]?.focus()
  }

  onBeforeUnmount(() => document.removeEventListener('pointerdown', onPointerDown, true))

  return { open, toggle, close, onTriggerKeydown, onMenuKeydown }
}
