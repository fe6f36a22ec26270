import { ref } from 'vue'

export const SIDEBAR_COLLAPSED_KEY = 'corvalesse-sidebar-collapsed'

/** Absent counts as collapsed. */
export function readSidebarCollapsed(): boolean {
  try {
    return localStorage.getItem(SIDEBAR_COLLAPSED_KEY) !== '0'
  } catch {
    return true
  }
}

const collapsed = ref(true)

export function useSidebarCollapse() {
  function load() {
    collapsed.value = readSidebarCollapsed()
  }
  function toggle() {
    collapsed.value = !collapsed.value
    try {
      localStorage.setItem(SIDEBAR_COLLAPSED_KEY, collapsed.value ? '1' : '0')
    } catch {
      // The state still holds for this visit.
    }
  }
  return { collapsed, load, toggle }
}
