import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent } from 'vue'
import { POLL_INTERVAL_MS, useVerificationPolling } from './useVerificationPolling'

function host(check: () => Promise<void>) {
  let api!: ReturnType<typeof useVerificationPolling>
  const wrapper = mount(
    defineComponent({
      setup() {
        api = useVerificationPolling(check)
        return () => null
      },
    }),
  )
  return { api, wrapper }
}

describe('verification polling', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('checks at once and every three seconds, and ends itself after 100 checks', async () => {
    const check = vi.fn().mockResolvedValue(undefined)
    const { api } = host(check)
    api.start()
    expect(check).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS)
    expect(check).toHaveBeenCalledTimes(2)
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 200)
    expect(check).toHaveBeenCalledTimes(100)
    expect(api.polling.value).toBe(false)
  })

  it('keeps going after a failed check', async () => {
    const check = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue(undefined)
    const { api } = host(check)
    api.start()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 2)
    expect(check).toHaveBeenCalledTimes(3)
    expect(api.polling.value).toBe(true)
  })

  it('restarts from zero and stops when the page is left', async () => {
    const check = vi.fn().mockResolvedValue(undefined)
    const { api, wrapper } = host(check)
    api.start()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 98)
    api.start()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 10)
    expect(check).toHaveBeenCalledTimes(99 + 11)
    wrapper.unmount()
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 10)
    expect(check).toHaveBeenCalledTimes(110)
  })
})
