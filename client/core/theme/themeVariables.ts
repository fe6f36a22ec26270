import { computed } from 'vue'
import type { ComputedRef } from 'vue'
import { themeState } from './themeService'

/**
 * The values of CSS custom properties on the page root, read again whenever the theme or palette
 * changes, for drawings (canvas, charts) that cannot use the properties themselves.
 */
export function useThemeVariables(names: readonly string[]): ComputedRef<string[]> {
  return computed(() => {
    // Dependencies: the attributes the style sheets switch on.
    void themeState.theme
    void themeState.palette
    if (typeof document === 'undefined') return names.map(() => '')
    const style = getComputedStyle(document.documentElement)
    return names.map((name) => style.getPropertyValue(name).trim())
  })
}
