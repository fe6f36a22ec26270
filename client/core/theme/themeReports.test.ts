import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

// Module state (the current theme, the activity throttle) starts fresh for every test.
beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date(2026, 9, 20, 10, 0))
  localStorage.clear()
  localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
  vi.resetModules()
})
afterEach(() => vi.useRealTimers())

async function fresh(signedIn = true) {
  if (signedIn) {
    localStorage.setItem('auth_token', 'tok-1')
    localStorage.setItem('user_info', JSON.stringify({ id: 7 }))
  }
  const { apiClient } = await import('@/core/api/apiClient')
  const post = vi.spyOn(apiClient, 'post').mockResolvedValue({ success: true })
  const service = await import('./themeService')
  const reports = async () => {
    await vi.advanceTimersByTimeAsync(0)
    return post.mock.calls.map(
      ([, body]) => (body as { activity_detail: Record<string, string> }).activity_detail,
    )
  }
  return { ...service, reports }
}

describe('appearance reports', () => {
  it('report a changed theme only, and a palette only under a glass theme', async () => {
    const { setTheme, setLiquidPalette, reports } = await fresh()
    setTheme('liquid') // the current theme: nothing
    setTheme('ink')
    setLiquidPalette('rose') // not a glass theme
    setTheme('liquid-night')
    setLiquidPalette('blue')
    setLiquidPalette('blue')
    const sent = await reports()
    expect(sent.map((detail) => `${detail.featureKey}:${detail.action}:${detail.preferenceValue}`)).toEqual([
      'app_theme_preference:select:ink',
      'app_theme_preference:select:liquid-night',
      'app_palette_preference:snapshot:rose',
      'app_palette_preference:select:blue',
    ])
    expect(sent[0]).toEqual({
      featureKey: 'app_theme_preference',
      featureName: '界面主题',
      action: 'select',
      actionName: '选择主题',
      preferenceType: 'app_theme',
      preferenceValue: 'ink',
      preferenceLabel: '静墨信笺',
    })
    expect(sent[3]).toMatchObject({
      featureName: '琉璃配色',
      actionName: '选择配色',
      preferenceLabel: '冰蓝',
    })
  })

  it('send the daily snapshots once a day and nothing signed out', async () => {
    const first = await fresh()
    first.initTheme()
    first.initTheme()
    expect((await first.reports()).map((detail) => `${detail.featureKey}:${detail.actionName}`)).toEqual([
      'app_theme_preference:使用当前主题',
      'app_palette_preference:使用当前配色',
    ])
    expect(localStorage.getItem('corvalesse-theme-report')).toBe('2026-10-20:liquid')
    expect(localStorage.getItem('corvalesse-palette-report:7')).toBe('2026-10-20')

    vi.setSystemTime(new Date(2026, 9, 21, 10, 0))
    vi.resetModules()
    const nextDay = await fresh()
    nextDay.initTheme()
    expect(await nextDay.reports()).toHaveLength(2)

    localStorage.clear()
    localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
    vi.resetModules()
    const signedOut = await fresh(false)
    signedOut.initTheme()
    signedOut.setTheme('night')
    expect(await signedOut.reports()).toEqual([])
  })
})
