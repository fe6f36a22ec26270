import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { useDraftAutosave } from './useDraftAutosave'

function draft() {
  let shown = ''
  let stored = ''
  const saves: { at: number; text: string }[] = []
  const autosave = useDraftAutosave({
    isDirty: () => shown !== stored,
    save: async () => {
      const text = shown
      saves.push({ at: Date.now(), text })
      await Promise.resolve()
      stored = text
    },
  })
  return {
    saves,
    autosave,
    type(text: string) {
      shown = text
      autosave.changed()
    },
  }
}

describe('draft autosave', () => {
  beforeEach(() => {
    vi.useFakeTimers()
    vi.setSystemTime(new Date('2026-05-04T08:00:00Z'))
  })
  afterEach(() => vi.useRealTimers())

  it('typing for ten seconds saves once, 2.5 s after the last keystroke', async () => {
    const d = draft()
    const start = Date.now()
    for (let s = 0; s <= 10; s++) {
      d.type(`t${s}`)
      await vi.advanceTimersByTimeAsync(1000)
    }
    await vi.advanceTimersByTimeAsync(5000)
    expect(d.saves).toEqual([{ at: start + 10_000 + 2500, text: 't10' }])
  })

  it('a long stretch of typing is saved at least every 15 s', async () => {
    const d = draft()
    const start = Date.now()
    for (let s = 0; s < 40; s++) {
      d.type(`t${s}`)
      await vi.advanceTimersByTimeAsync(1000)
    }
    expect(d.saves.map((s) => s.at - start)).toEqual([15_000, 30_000])
  })

  it('flush saves at once, and saves nothing when nothing changed', async () => {
    const d = draft()
    await d.autosave.flush()
    expect(d.saves).toHaveLength(0)
    d.type('kept')
    await d.autosave.flush()
    expect(d.saves.map((s) => s.text)).toEqual(['kept'])
    await vi.advanceTimersByTimeAsync(20_000)
    expect(d.saves).toHaveLength(1)
  })

  it('text typed while a save runs is saved after it', async () => {
    let release: () => void = () => {}
    let shown = 'a'
    let stored = ''
    const texts: string[] = []
    const autosave = useDraftAutosave({
      isDirty: () => shown !== stored,
      save: () => {
        const text = shown
        texts.push(text)
        return new Promise<void>((done) => {
          release = () => {
            stored = text
            done()
          }
        })
      },
    })
    const first = autosave.flush()
    await vi.advanceTimersByTimeAsync(0)
    shown = 'ab'
    autosave.changed()
    release()
    await first
    await vi.advanceTimersByTimeAsync(2500)
    release()
    await vi.advanceTimersByTimeAsync(0)
    expect(texts).toEqual(['a', 'ab'])
    expect(stored).toBe('ab')
  })
})
