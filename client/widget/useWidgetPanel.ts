/**
 * The widget page's working state: the synchronizer and its refresh triggers, the scope, the glass
 * theme, collapsing into a tab, and the actions that reach the main window. The view only shows it.
 */
import { computed, onBeforeUnmount, onMounted, ref, shallowRef } from 'vue'
import { API_ENVIRONMENT_KEY } from '@/core/api/apiEnvironment'
import { subscribeTodosChanged } from '@/todos/todoChanges'
import type { Todo } from '@/todos/types'
import { widgetTodoFeed, type WidgetScope } from '@/todos/widgetFeed'
import { loadWidgetDay, widgetIdentity } from './widgetLoad'
import { widgetShell } from './widgetShell'
import { createWidgetSync, localDay, type WidgetState } from './widgetSync'
import { useStoredLanguage, wt } from './widgetTexts'
import { LANGUAGE_STORAGE_KEY } from '@/core/languages'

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

function initialDark(): boolean {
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

  function toggleTheme(): void {
    dark.value = !dark.value
    applyTheme(dark.value)
    try {
      localStorage.setItem(WIDGET_THEME_KEY, dark.value ? 'dark' : 'light')
    } catch {
      // The choice holds while the widget stays open.
    }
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
      if (key === TOKEN_KEY || key === API_ENVIRONMENT_KEY || key === null) {
        synchronizer.sync()
        refresh()
      }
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
    setCollapsed,
    hide,
    openMain,
  }
}
