// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { dismissToast, toast, toastQueue } from './toast'

beforeEach(() => vi.useFakeTimers())
afterEach(() => {
  for (const entry of [...toastQueue]) dismissToast(entry.id)
  vi.useRealTimers()
})

describe('toast notifier', () => {
  it.each(['success', 'error', 'warning', 'info'] as const)(
    'a %s toast closes itself after 2000 ms',
    (kind) => {
      toast[kind]('saved', { title: 'Title' })
      expect(toastQueue).toMatchObject([{ kind, message: 'saved', title: 'Title' }])
      vi.advanceTimersByTime(1999)
      expect(toastQueue).toHaveLength(1)
      vi.advanceTimersByTime(1)
      expect(toastQueue).toHaveLength(0)
    },
  )

  it('a persistent toast stays until closed by hand', () => {
    const id = toast.error('offline', { persistent: true })
    vi.advanceTimersByTime(60_000)
    expect(toastQueue).toHaveLength(1)
    dismissToast(id)
    expect(toastQueue).toHaveLength(0)
  })

  it('stacks several toasts, newest last', () => {
    toast.info('one')
    toast.warning('two')
    expect(toastQueue.map((entry) => entry.message)).toEqual(['one', 'two'])
  })
})
