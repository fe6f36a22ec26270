export interface ThemeDefinition {
  key: ThemeKey
  dark: boolean
  /** Accent, background and text colours shown as dots in theme menus. */
  preview: readonly [string, string, string]
}

export type ThemeKey = 'liquid' | 'liquid-night' | 'classic' | 'ink' | 'mist' | 'cream' | 'night'
export type PaletteKey = 'flow' | 'purple' | 'blue' | 'green' | 'rose'
export type SidebarStyle = 'classic' | 'paper'
export type WorkspaceAlignment = 'left' | 'center'

/** In menu order. */
export const THEMES: readonly ThemeDefinition[] = [
  { key: 'liquid', dark: false, preview: ['#b0702a', '#efedea', '#1a1917'] },
  { key: 'liquid-night', dark: true, preview: ['#f0b768', '#0e0f12', '#f2f0ec'] },
  { key: 'classic', dark: false, preview: ['#667eea', '#f8f9fa', '#212529'] },
  { key: 'ink', dark: false, preview: ['#b0813f', '#f2efe8', '#2b2723'] },
  { key: 'mist', dark: false, preview: ['#2f9e8f', '#f4f7f7', '#1f2a2a'] },
  { key: 'cream', dark: false, preview: ['#e8825a', '#fbf1e6', '#4a3527'] },
  { key: 'night', dark: true, preview: ['#d4a24c', '#191c24', '#e9e6de'] },
]

export const PALETTES: readonly PaletteKey[] = ['flow', 'purple', 'blue', 'green', 'rose']
export const DEFAULT_THEME: ThemeKey = 'liquid'
export const DEFAULT_PALETTE: PaletteKey = 'flow'

export const THEME_KEY = 'corvalesse-theme'
export const PALETTE_KEY = 'corvalesse-liquid-palette'
export const REDUCE_TRANSPARENCY_KEY = 'qz_reduce_transparency'
export const SIDEBAR_STYLE_KEY = 'corvalesse-sidebar-style'
export const ALIGNMENT_KEY = 'corvalesse-workspace-alignment'
export const INTRO_DONE_KEY = 'corvalesse-theme-intro-20261015'
export const BEFORE_INTRO_KEY = 'corvalesse-theme-before-intro-20261015'

export function normaliseTheme(stored: string | null | undefined): ThemeKey {
  if (stored === 'light') return 'classic'
  if (stored === 'dark') return 'night'
  return THEMES.find((theme) => theme.key === stored)?.key ?? DEFAULT_THEME
}

export function normalisePalette(stored: string | null | undefined): PaletteKey {
  return PALETTES.find((palette) => palette === stored) ?? DEFAULT_PALETTE
}

export function normaliseSidebarStyle(stored: string | null | undefined): SidebarStyle {
  return stored === 'paper' ? 'paper' : 'classic'
}

export function normaliseAlignment(stored: string | null | undefined): WorkspaceAlignment {
  return stored === 'center' ? 'center' : 'left'
}

export function isDarkTheme(theme: ThemeKey): boolean {
  return THEMES.find((definition) => definition.key === theme)?.dark ?? false
}

export function isGlassTheme(theme: ThemeKey): boolean {
  return theme === 'liquid' || theme === 'liquid-night'
}
