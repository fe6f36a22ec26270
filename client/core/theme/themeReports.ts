/**
 * Feature-usage reports of the appearance: a theme or palette chosen, and once a day a snapshot
 * of the ones in use. Sent only with a stored session token; the labels are the Chinese names,
 * which the service's figures are kept in.
 */
import { AUTH_TOKEN_KEY } from '@/core/api/apiClient'
import { USER_INFO_KEY } from '@/core/auth/sessionPersistence'
import { reportFeatureUsage } from '@/core/usage/activityLog'
import { isGlassTheme } from './themes'
import type { PaletteKey, ThemeKey } from './themes'

export const THEME_REPORT_KEY = 'corvalesse-theme-report'
export const PALETTE_REPORT_PREFIX = 'corvalesse-palette-report:'

const THEME_NAMES: Record<ThemeKey, string> = {
  liquid: '琉璃浅色',
  'liquid-night': '琉璃夜色',
  classic: '经典',
  ink: '静墨信笺',
  mist: '晨雾青',
  cream: '暖阳奶油',
  night: '玄墨夜',
}

const PALETTE_NAMES: Record<PaletteKey, string> = {
  flow: '流光',
  purple: '紫雾',
  blue: '冰蓝',
  green: '森绿',
  rose: '玫瑰',
}

function read(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function write(key: string, value: string): void {
  try {
    localStorage.setItem(key, value)
  } catch {
    // The snapshot is then sent again on the next start.
  }
}

function signedIn(): boolean {
  return Boolean(read(AUTH_TOKEN_KEY))
}

function storedUserId(): number | null {
  try {
    const id = (JSON.parse(read(USER_INFO_KEY) ?? 'null') as { id?: unknown } | null)?.id
    return typeof id === 'number' && Number.isInteger(id) && id > 0 ? id : null
  } catch {
    return null
  }
}

/** The local calendar date. */
export function localDate(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0')
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`
}

function themeReport(theme: ThemeKey, snapshot: boolean): void {
  reportFeatureUsage({
    featureKey: 'app_theme_preference',
    featureName: '界面主题',
    action: snapshot ? 'snapshot' : 'select',
    actionName: snapshot ? '使用当前主题' : '选择主题',
    preferenceType: 'app_theme',
    preferenceValue: theme,
    preferenceLabel: THEME_NAMES[theme],
  })
}

function paletteReport(palette: PaletteKey, snapshot: boolean): void {
  reportFeatureUsage({
    featureKey: 'app_palette_preference',
    featureName: '琉璃配色',
    action: snapshot ? 'snapshot' : 'select',
    actionName: snapshot ? '使用当前配色' : '选择配色',
    preferenceType: 'app_palette',
    preferenceValue: palette,
    preferenceLabel: PALETTE_NAMES[palette],
  })
}

export function reportThemeChoice(theme: ThemeKey): void {
  if (signedIn()) themeReport(theme, false)
}

export function reportDailyThemeSnapshot(theme: ThemeKey, now: Date = new Date()): void {
  if (!signedIn()) return
  const mark = `${localDate(now)}:${theme}`
  if (read(THEME_REPORT_KEY) === mark) return
  themeReport(theme, true)
  write(THEME_REPORT_KEY, mark)
}

export function reportPaletteChoice(palette: PaletteKey, theme: ThemeKey): void {
  if (signedIn() && isGlassTheme(theme) && storedUserId() !== null) paletteReport(palette, false)
}

export function reportDailyPaletteSnapshot(
  palette: PaletteKey,
  theme: ThemeKey,
  now: Date = new Date(),
): void {
  const userId = storedUserId()
  if (!signedIn() || !isGlassTheme(theme) || userId === null) return
  const key = `${PALETTE_REPORT_PREFIX}${userId}`
  const today = localDate(now)
  if (read(key) === today) return
  paletteReport(palette, true)
  write(key, today)
}
