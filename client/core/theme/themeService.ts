import { reactive } from 'vue'
import {
  ALIGNMENT_KEY,
  BEFORE_INTRO_KEY,
  DEFAULT_PALETTE,
  DEFAULT_THEME,
  INTRO_DONE_KEY,
  PALETTE_KEY,
  REDUCE_TRANSPARENCY_KEY,
  SIDEBAR_STYLE_KEY,
  THEME_KEY,
  isDarkTheme,
  normaliseAlignment,
  normalisePalette,
  normaliseSidebarStyle,
  normaliseTheme,
} from './themes'
import type { PaletteKey, SidebarStyle, ThemeKey, WorkspaceAlignment } from './themes'
import {
  reportDailyPaletteSnapshot,
  reportDailyThemeSnapshot,
  reportPaletteChoice,
  reportThemeChoice,
} from './themeReports'

class StorageUnavailable extends Error {}

function readKey(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    throw new StorageUnavailable(key)
  }
}

function writeKey(key: string, value: string): boolean {
  try {
    localStorage.setItem(key, value)
    return true
  } catch {
    return false
  }
}

export interface ThemeState {
  theme: ThemeKey
  palette: PaletteKey
  reduceTransparency: boolean
  sidebarStyle: SidebarStyle
  alignment: WorkspaceAlignment
  /** Preferences hold for this visit only because storage refused them. */
  visitOnly: boolean
  /** The one-time switch to the new default just ran for a returning visitor. */
  showIntroNotice: boolean
  firstApplicationDone: boolean
}

export const themeState = reactive<ThemeState>({
  theme: DEFAULT_THEME,
  palette: DEFAULT_PALETTE,
  reduceTransparency: false,
  sidebarStyle: 'classic',
  alignment: 'left',
  visitOnly: false,
  showIntroNotice: false,
  firstApplicationDone: false,
})

function root(): HTMLElement {
  return document.documentElement
}

function applyAttributes(): void {
  const element = root()
  element.setAttribute('data-theme', themeState.theme)
  if (isDarkTheme(themeState.theme)) element.setAttribute('data-bs-theme', 'dark')
  else element.removeAttribute('data-bs-theme')
  element.setAttribute('data-liquid-palette', themeState.palette)
  if (themeState.reduceTransparency) element.setAttribute('data-reduce-transparency', '')
  else element.removeAttribute('data-reduce-transparency')
  element.setAttribute('data-sidebar-style', themeState.sidebarStyle)
  element.setAttribute('data-workspace-alignment', themeState.alignment)
}

function readReduceTransparency(): boolean {
  const stored = readKey(REDUCE_TRANSPARENCY_KEY)
  return stored === 'true' || stored === '1'
}

/** Runs once per page before the first drawing, so no screen flashes in the wrong colours. */
export function applyInitialTheme(): void {
  if (themeState.firstApplicationDone) return
  themeState.firstApplicationDone = true
  try {
    const storedTheme = readKey(THEME_KEY)
    const storedPalette = readKey(PALETTE_KEY)
    if (readKey(INTRO_DONE_KEY) !== 'done') {
      if (readKey(BEFORE_INTRO_KEY) === null) {
        writeKey(BEFORE_INTRO_KEY, JSON.stringify({ theme: storedTheme, palette: storedPalette }))
      }
      themeState.theme = DEFAULT_THEME
      themeState.palette = DEFAULT_PALETTE
      writeKey(THEME_KEY, DEFAULT_THEME)
      writeKey(PALETTE_KEY, DEFAULT_PALETTE)
      writeKey(INTRO_DONE_KEY, 'done')
      themeState.showIntroNotice = storedTheme !== null
    } else {
      themeState.theme = normaliseTheme(storedTheme)
      themeState.palette = normalisePalette(storedPalette)
    }
    themeState.reduceTransparency = readReduceTransparency()
    themeState.sidebarStyle = normaliseSidebarStyle(readKey(SIDEBAR_STYLE_KEY))
    themeState.alignment = normaliseAlignment(readKey(ALIGNMENT_KEY))
  } catch (error) {
    if (!(error instanceof StorageUnavailable)) throw error
    themeState.theme = DEFAULT_THEME
    themeState.palette = DEFAULT_PALETTE
    themeState.visitOnly = true
  }
  applyAttributes()
}

/** Called by the frame on mount: re-reads what another window may have changed meanwhile. */
export function initTheme(): void {
  applyInitialTheme()
  if (!themeState.visitOnly) {
    try {
      themeState.palette = normalisePalette(readKey(PALETTE_KEY))
      themeState.reduceTransparency = readReduceTransparency()
      themeState.theme = normaliseTheme(readKey(THEME_KEY))
    } catch {
      themeState.visitOnly = true
    }
  }
  applyAttributes()
  reportDailyThemeSnapshot(themeState.theme)
  reportDailyPaletteSnapshot(themeState.palette, themeState.theme)
}

export function setTheme(key: string): void {
  const theme = normaliseTheme(key)
  if (theme === themeState.theme) return
  themeState.theme = theme
  applyAttributes()
  if (!writeKey(THEME_KEY, theme)) themeState.visitOnly = true
  reportThemeChoice(theme)
  reportDailyPaletteSnapshot(themeState.palette, theme)
}

export function toggleTheme(): void {
  setTheme(isDarkTheme(themeState.theme) ? 'liquid' : 'night')
}

export function setLiquidPalette(key: string): void {
  const previous = themeState.palette
  themeState.palette = normalisePalette(key)
  applyAttributes()
  themeState.visitOnly = !writeKey(PALETTE_KEY, themeState.palette)
  if (themeState.palette !== previous) reportPaletteChoice(themeState.palette, themeState.theme)
}

export function setReduceTransparency(on: boolean): void {
  themeState.reduceTransparency = on
  applyAttributes()
  writeKey(REDUCE_TRANSPARENCY_KEY, on ? 'true' : 'false')
}

export function setSidebarStyle(key: string): void {
  const style = normaliseSidebarStyle(key)
  if (style === themeState.sidebarStyle) return
  themeState.sidebarStyle = style
  applyAttributes()
  writeKey(SIDEBAR_STYLE_KEY, style)
}

export function applyAlignment(value: string): { applied: boolean; persisted: boolean } {
  if (value !== 'left' && value !== 'center') return { applied: false, persisted: false }
  const persisted = writeKey(ALIGNMENT_KEY, value)
  themeState.alignment = value
  applyAttributes()
  return { applied: true, persisted }
}

export function isDark(): boolean {
  return isDarkTheme(themeState.theme)
}
