/**
 * "#" completion on a text field: typing "#" opens a list of the user's tags matching what
 * follows it, and choosing one writes "#tag " at the caret. The list is built in the page's body
 * so that no container clips it, and follows the field while it scrolls or resizes.
 */
import { computed, onScopeDispose, ref } from 'vue'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import {
  COMPLETION_MAX_HEIGHT,
  completionCandidates,
  completionPlacement,
  completionQueryAt,
  insertCompletion,
  tagLibraryOf,
  tagUseCounts,
  type CompletionQuery,
  type CompletionRecord,
} from '../suggestions'

type TextField = HTMLInputElement | HTMLTextAreaElement

export interface TagCompletionOptions {
  /** Library tags that may be offered; the signed-in user's library by default. */
  library?: () => readonly string[]
  /** Records whose tags count for the order (the caller's loaded records); none by default. */
  records?: () => readonly CompletionRecord[]
}

let listCounter = 0

// The list lives in the page body, outside every component's scoped styles.
const LIST_STYLE = {
  position: 'fixed',
  maxHeight: `${COMPLETION_MAX_HEIGHT}px`,
  overflowY: 'auto',
  zIndex: '3000',
  padding: '4px',
  border: '1px solid var(--vm-border)',
  borderRadius: '10px',
  background: 'var(--vm-surface-solid, #fff)',
  boxShadow: 'var(--vm-shadow-pop)',
  color: 'var(--vm-text)',
  fontSize: '14px',
}
const OPTION_STYLE = {
  padding: '6px 10px',
  borderRadius: '6px',
  cursor: 'pointer',
  background: '',
  color: '',
}
const ACTIVE_OPTION_STYLE = {
  ...OPTION_STYLE,
  background: 'var(--vm-accent-soft)',
  color: 'var(--vm-accent)',
}

const SAVED_ATTRIBUTES = [
  'role',
  'aria-autocomplete',
  'aria-expanded',
  'aria-controls',
  'aria-activedescendant',
]

export function useTagCompletion(options: TagCompletionOptions = {}) {
  const library =
    options.library ??
    (() => {
      const auth = useAuthStore()
      return tagLibraryOf(auth.user?.settings)
    })
  const records = options.records ?? (() => [])

  const candidates = ref<string[]>([])
  const activeIndex = ref(0)
  const isOpen = computed(() => candidates.value.length > 0)

  let field: TextField | null = null
  let list: HTMLElement | null = null
  let listId = ''
  let query: CompletionQuery | null = null
  let composing = false
  let savedAttributes: Record<string, string | null> = {}
  const detachers: (() => void)[] = []

  function listen<K extends keyof HTMLElementEventMap>(
    target: HTMLElement | Window,
    type: K,
    handler: (event: HTMLElementEventMap[K]) => void,
    capture = false,
  ): void {
    target.addEventListener(type, handler as EventListener, capture)
    detachers.push(() => target.removeEventListener(type, handler as EventListener, capture))
  }

  function optionId(index: number): string {
    return `${listId}-option-${index}`
  }

  function render(): void {
    if (!list || !field) return
    list.replaceChildren()
    if (!isOpen.value) {
      list.hidden = true
      field.setAttribute('aria-expanded', 'false')
      field.removeAttribute('aria-activedescendant')
      return
    }
    candidates.value.forEach((tag, index) => {
      const option = document.createElement('div')
      option.id = optionId(index)
      option.setAttribute('role', 'option')
      option.setAttribute('aria-selected', String(index === activeIndex.value))
      option.className = 'qz-tag-completion__option'
      Object.assign(option.style, index === activeIndex.value ? ACTIVE_OPTION_STYLE : OPTION_STYLE)
      option.textContent = `# ${tag}`
      // Keeps the focus in the field: a press on the list must not blur it.
      option.addEventListener('mousedown', (event) => event.preventDefault())
      option.addEventListener('click', () => choose(index))
      option.addEventListener('mouseenter', () => {
        activeIndex.value = index
        render()
      })
      list!.append(option)
    })
    list.hidden = false
    field.setAttribute('aria-expanded', 'true')
    field.setAttribute('aria-activedescendant', optionId(activeIndex.value))
    place()
  }

  function place(): void {
    if (!list || !field || list.hidden) return
    const rect = field.getBoundingClientRect()
    const height = Math.min(list.scrollHeight || COMPLETION_MAX_HEIGHT, COMPLETION_MAX_HEIGHT)
    const spot = completionPlacement(
      { left: rect.left, top: rect.top, bottom: rect.bottom, width: rect.width },
      height,
      { width: window.innerWidth, height: window.innerHeight },
    )
    Object.assign(list.style, { left: `${spot.left}px`, top: `${spot.top}px`, width: `${spot.width}px` })
  }

  function close(): void {
    query = null
    candidates.value = []
    activeIndex.value = 0
    render()
  }

  function lookAgain(): void {
    if (!field || composing || document.activeElement !== field) return close()
    const caret = field.selectionStart ?? field.value.length
    query = completionQueryAt(field.value, caret)
    if (!query) return close()
    const found = completionCandidates(query.query, library(), tagUseCounts(records()))
    if (!found.length) return close()
    candidates.value = found
    activeIndex.value = 0
    render()
  }

  function choose(index: number): void {
    const tag = candidates.value[index]
    if (!field || !query || tag === undefined) return
    const caret = field.selectionStart ?? field.value.length
    const next = insertCompletion(field.value, caret, query.hashIndex, tag)
    field.value = next.text
    field.setSelectionRange(next.caret, next.caret)
    field.dispatchEvent(new Event('input', { bubbles: true }))
    close()
    field.focus()
  }

  function onKeydown(event: KeyboardEvent): void {
    if (composing || event.isComposing) {
      // Enter confirms the input method's text; it must not reach the form.
      if (event.key === 'Enter') event.stopImmediatePropagation()
      return
    }
    if (!isOpen.value) return
    const last = candidates.value.length - 1
    switch (event.key) {
      case 'ArrowDown':
        activeIndex.value = Math.min(activeIndex.value + 1, last)
        break
      case 'ArrowUp':
        activeIndex.value = Math.max(activeIndex.value - 1, 0)
        break
      case 'Enter':
      case 'Tab':
        event.preventDefault()
        event.stopImmediatePropagation()
        choose(activeIndex.value)
        return
      case 'Escape':
        close()
        break
      default:
        return
    }
    event.preventDefault()
    event.stopImmediatePropagation()
    render()
  }

  function attach(target: TextField): void {
    detach()
    field = target
    listCounter += 1
    listId = `qz-tag-completion-${listCounter}`
    list = document.createElement('div')
    list.id = listId
    list.className = 'qz-tag-completion'
    list.setAttribute('role', 'listbox')
    list.setAttribute('aria-label', t('tagSuggestions.completionLabel'))
    list.hidden = true
    Object.assign(list.style, LIST_STYLE)
    document.body.append(list)

    savedAttributes = Object.fromEntries(SAVED_ATTRIBUTES.map((name) => [name, target.getAttribute(name)]))
    target.setAttribute('role', 'combobox')
    target.setAttribute('aria-autocomplete', 'list')
    target.setAttribute('aria-expanded', 'false')
    target.setAttribute('aria-controls', listId)

    listen(target, 'input', () => lookAgain())
    listen(target, 'click', () => lookAgain())
    // Capture phase: the list's keys must win over the field's own handlers.
    listen(target, 'keydown', onKeydown, true)
    listen(target, 'blur', () => close())
    listen(target, 'compositionstart', () => {
      composing = true
      close()
    })
    listen(target, 'compositionend', () => {
      composing = false
      lookAgain()
    })
    listen(window, 'scroll', () => place(), true)
    listen(window, 'resize', () => place())
  }

  function detach(): void {
    for (const undo of detachers.splice(0)) undo()
    if (field) {
      for (const [name, value] of Object.entries(savedAttributes)) {
        if (value === null) field.removeAttribute(name)
        else field.setAttribute(name, value)
      }
    }
    list?.remove()
    list = null
    field = null
    query = null
    composing = false
    candidates.value = []
  }

  onScopeDispose(detach)

  return { attach, detach, close, choose, candidates, activeIndex, isOpen }
}
