/**
 * The widget page's working state: the synchronizer and its refresh triggers, the scope, the glass
 * theme, collapsing into a tab, and the actions that reach the main window. The view only shows it.
 */
import { computed, onBeforeUnmount, onMounted, ref, shallowRef } from 'vue'
import { API_ENVIRONMENT_KEY } from '@/core/api/apiEnvironment'
import { subscribeTodosChanged } from '@/core/api/todoChanges'
import type { Todo } from '@/todos/types'
import { widgetTodoFeed, type WidgetScope } from '@/todos/widgetFeed'
import { loadWidgetDay, widgetIdentity } from './widgetLoad'
import { widgetShell } from './widgetShell'
import { createWidgetSync, localDay, type WidgetState } from './widgetSync'
import { useStoredLanguage, wt } from './widgetTexts'
import { LANGUAGE_STORAGE_KEY } from '@/core/languages'
import { THEME_KEY, isDarkTheme, normaliseTheme } from '@/core/theme/themes'

export const WIDGET_THEME_KEY = 'widget_glass_theme'
export const WIDGET_REFRESH_MS = 60_000
const TOKEN_KEY = 'auth_token'

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function mainWindowDark(stored: string | null): boolean | null {
  return stored === null ? null : isDarkTheme(normaliseTheme(stored))
}

/** The main window's light or dark, else the widget's own last choice, else the system's. */
function initialDark(): boolean {
  const main = mainWindowDark(readKey(THEME_KEY))
  if (main !== null) return main
  const stored = readKey(WIDGET_THEME_KEY)
  if (stored === 'dark' || stored === 'light') return stored === 'dark'
  return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches
}

function applyTheme(dark: boolean): void {
  const root = document.documentElement
  root.setAttribute('data-theme', dark ? 'liquid-night' : 'liquid')
  root.setAttribute('data-bs-theme', dark ? 'dark' : 'light')
}

export function useWidgetPanel() {
  const state = shallowRef<WidgetState>({
    todos: [],
    records: [],
    loading: false,
    error: '',
    recordsError: '',
    expired: false,
    updatedAt: null,
    date: localDay(),
    loggedIn: false,
  })
  const scope = ref<WidgetScope>('today')
  const dark = ref(initialDark())
  const collapsed = ref(false)
  const windowError = ref('')
  applyTheme(dark.value)

  const synchronizer = createWidgetSync({
    readIdentity: () => widgetIdentity(readKey(TOKEN_KEY), readKey(API_ENVIRONMENT_KEY)),
    today: () => localDay(),
    load: (identity, date, signal) => loadWidgetDay(identity, date, signal),
    publish: (next) => {
      state.value = next
    },
    texts: () => ({
      expired: wt('expired'),
      failed: wt('refreshFailed'),
      recordsUnavailable: wt('recordsError'),
    }),
  })

  const feed = computed(() => widgetTodoFeed(state.value.todos, scope.value))
  const signedIn = computed(() => state.value.loggedIn && !state.value.expired)
  const firstLoad = computed(() => state.value.loading && !state.value.updatedAt)

  function refresh(): void {
    void synchronizer.refresh()
  }

  function useDark(next: boolean): void {
    dark.value = next
    applyTheme(next)
    try {
      localStorage.setItem(WIDGET_THEME_KEY, next ? 'dark' : 'light')
    } catch {
      // The choice holds while the widget stays open.
    }
  }

  function toggleTheme(): void {
    useDark(!dark.value)
  }

  /** The header moves the window; its buttons stay buttons. */
  function startDrag(event: MouseEvent): void {
    if (event.button !== 0 || (event.target as Element | null)?.closest?.('button')) return
    event.preventDefault()
    widgetShell.startDragging().catch(() => undefined)
  }

  async function setCollapsed(next: boolean): Promise<void> {
    try {
      await widgetShell.resize(next)
      collapsed.value = next
      windowError.value = ''
    } catch {
      windowError.value = wt('resizeFailed')
    }
  }

  async function hide(): Promise<void> {
    try {
      await widgetShell.hide()
    } catch {
      windowError.value = wt('hideFailed')
    }
  }

  async function openMain(todo?: Todo): Promise<void> {
    try {
      await widgetShell.showMainWindow(
        todo ? { id: todo.id, date: todo.viewDate || state.value.date } : undefined,
      )
    } catch {
      windowError.value = wt('openMainFailed')
    }
  }

  const cleanups: Array<() => void> = []
  function listen(target: EventTarget, name: string, handler: (event: Event) => void): void {
    target.addEventListener(name, handler)
    cleanups.push(() => target.removeEventListener(name, handler))
  }

  onMounted(() => {
    void useStoredLanguage()
    synchronizer.sync()
    refresh()
    listen(window, 'storage', (event) => {
      const key = (event as StorageEvent).key
      if (key === LANGUAGE_STORAGE_KEY) void useStoredLanguage()
      // The main window changed its appearance: the widget follows it.
      if (key === THEME_KEY) {
        const main = mainWindowDark((event as StorageEvent).newValue)
        if (main !== null) useDark(main)
      }
      if (key === TOKEN_KEY || key === API_ENVIRONMENT_KEY || key === null) {
        synchronizer.sync()
        refresh()
      }
    })
    listen(window, 'keydown', (event) => {
      const key = event as KeyboardEvent
      if (key.key !== 'Escape' || key.defaultPrevented) return
      key.preventDefault()
      void hide()
    })
    listen(window, 'focus', refresh)
    listen(window, 'online', refresh)
    listen(document, 'visibilitychange', () => {
      if (document.visibilityState === 'visible') refresh()
    })
    cleanups.push(subscribeTodosChanged(refresh))
    const timer = setInterval(() => {
      synchronizer.sync()
      if (!document.hidden) refresh()
    }, WIDGET_REFRESH_MS)
    cleanups.push(() => clearInterval(timer))
  })

  onBeforeUnmount(() => {
    for (const cleanup of cleanups.splice(0)) cleanup()
    synchronizer.dispose()
  })

  return {
    state,
    scope,
    dark,
    collapsed,
    windowError,
    feed,
    signedIn,
    firstLoad,
    refresh,
    toggleTheme,
    startDrag,
    setCollapsed,
    hide,
    openMain,
  }
}
