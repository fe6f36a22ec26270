import { beforeEach, describe, expect, it, vi } from 'vitest'

beforeEach(() => {
  localStorage.clear()
  for (const name of [...document.documentElement.getAttributeNames()]) {
    if (name.startsWith('data-')) document.documentElement.removeAttribute(name)
  }
  vi.resetModules()
})

async function freshService() {
  return import('./themeService')
}

const root = () => document.documentElement

describe('first application', () => {
  it('a first-time visitor gets liquid/flow without the notice', async () => {
    const { applyInitialTheme, themeState } = await freshService()
    applyInitialTheme()
    expect([root().dataset.theme, root().dataset.liquidPalette, themeState.showIntroNotice]).toEqual([
      'liquid',
      'flow',
      false,
    ])
    expect(localStorage.getItem('corvalesse-theme-intro-20261015')).toBe('done')
  })

  it('a returning ink visitor is switched once, with the notice, and the old pair is kept', async () => {
    localStorage.setItem('corvalesse-theme', 'ink')
    localStorage.setItem('corvalesse-liquid-palette', 'rose')
    const first = await freshService()
    first.applyInitialTheme()
    expect([root().dataset.theme, first.themeState.showIntroNotice]).toEqual(['liquid', true])
    expect(JSON.parse(localStorage.getItem('corvalesse-theme-before-intro-20261015')!)).toEqual({
      theme: 'ink',
      palette: 'rose',
    })
    first.setTheme('mist')

    vi.resetModules()
    const later = await freshService()
    later.applyInitialTheme()
    expect([root().dataset.theme, later.themeState.showIntroNotice]).toEqual(['mist', false])
  })

  it.each([
    ['dark', 'night', 'dark'],
    ['light', 'classic', null],
    ['liquid-night', 'liquid-night', 'dark'],
    ['purple-haze', 'liquid', null],
  ])('a stored theme %j opens as %s with data-bs-theme %j', async (stored, theme, bsTheme) => {
    localStorage.setItem('corvalesse-theme-intro-20261015', 'done')
    localStorage.setItem('corvalesse-theme', stored)
    const { applyInitialTheme } = await freshService()
    applyInitialTheme()
    expect([root().getAttribute('data-theme'), root().getAttribute('data-bs-theme')]).toEqual([
      theme,
      bsTheme,
    ])
  })

  it('storage that cannot be read gives liquid/flow for the visit only', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied')
    })
    const { applyInitialTheme, themeState } = await freshService()
    applyInitialTheme()
    expect([root().dataset.theme, root().dataset.liquidPalette, themeState.visitOnly]).toEqual([
      'liquid',
      'flow',
      true,
    ])
  })
})

describe('changing the look', () => {
  it('toggling goes from a light theme to night and back to liquid', async () => {
    const { applyInitialTheme, toggleTheme } = await freshService()
    applyInitialTheme()
    toggleTheme()
    expect([root().dataset.theme, root().dataset.bsTheme, localStorage.getItem('corvalesse-theme')]).toEqual([
      'night',
      'dark',
      'night',
    ])
    toggleTheme()
    expect([root().dataset.theme, root().hasAttribute('data-bs-theme')]).toEqual(['liquid', false])
  })

  it.each([
    ['right', { applied: false, persisted: false }, null],
    ['center', { applied: true, persisted: true }, 'center'],
  ])('alignment %j reports %j', async (value, result, attribute) => {
    const { applyAlignment } = await freshService()
    expect(applyAlignment(value)).toEqual(result)
    expect(root().getAttribute('data-workspace-alignment')).toBe(attribute)
  })

  it('reduced transparency is an attribute while on', async () => {
    const { setReduceTransparency } = await freshService()
    setReduceTransparency(true)
    expect(root().hasAttribute('data-reduce-transparency')).toBe(true)
    setReduceTransparency(false)
    expect(root().hasAttribute('data-reduce-transparency')).toBe(false)
    expect(localStorage.getItem('qz_reduce_transparency')).toBe('false')
  })
})
