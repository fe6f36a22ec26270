import { describe, expect, it } from 'vitest'
import { createNavigationThrottle, exemptNextNavigation, NAVIGATION_THROTTLE_MS } from './throttle'

describe('the navigation throttle', () => {
  it('drops a second navigation right after the first, but not one the app makes on its own', () => {
    let time = 1000
    const accept = createNavigationThrottle(() => time)
    expect(accept('/app', '/tags')).toBe(true)
    time += 100
    expect(accept('/tags', '/todo')).toBe(false)
    exemptNextNavigation('/app')
    expect(accept('/tags', '/app')).toBe(true)
    // The exemption is used up.
    time += 100
    expect(accept('/app', '/tags')).toBe(false)
    time += NAVIGATION_THROTTLE_MS
    expect(accept('/app', '/tags')).toBe(true)
  })
})
