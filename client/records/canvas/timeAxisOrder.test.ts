import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { effectScope, type EffectScope } from 'vue'
import { inAxisOrder, parseTimeAxisOrder, TIME_AXIS_ORDER_KEY, useTimeAxisOrder } from './timeAxisOrder'

describe('stored time-axis order', () => {
  it.each([
    ['desc', 'desc'],
    ['asc', 'asc'],
    [null, 'asc'],
    ['DESC', 'asc'],
    ['', 'asc'],
  ])('%j reads as %s', (stored, expected) => {
    expect(parseTimeAxisOrder(stored)).toBe(expected)
  })

  it('lists items latest first only in "desc"', () => {
    expect(inAxisOrder([1, 2, 3], 'asc')).toEqual([1, 2, 3])
    expect(inAxisOrder([1, 2, 3], 'desc')).toEqual([3, 2, 1])
  })
})

describe('the order shared by record views', () => {
  const scopes: EffectScope[] = []
  function view() {
    const scope = effectScope()
    scopes.push(scope)
    return scope.run(() => useTimeAxisOrder())!
  }
  function otherWindowWrites(value: string | null) {
    if (value === null) localStorage.removeItem(TIME_AXIS_ORDER_KEY)
    else localStorage.setItem(TIME_AXIS_ORDER_KEY, value)
    window.dispatchEvent(new StorageEvent('storage', { key: TIME_AXIS_ORDER_KEY, newValue: value }))
  }

  beforeEach(() => localStorage.clear())
  afterEach(() => {
    scopes.splice(0).forEach((scope) => scope.stop())
    localStorage.clear()
  })

  it('starts from the stored choice and keeps a new one in local storage', () => {
    localStorage.setItem(TIME_AXIS_ORDER_KEY, 'desc')
    const { order, toggleOrder } = view()
    expect(order.value).toBe('desc')
    toggleOrder()
    expect(order.value).toBe('asc')
    expect(localStorage.getItem(TIME_AXIS_ORDER_KEY)).toBe('asc')
  })

  it('moves every view of this window at once', () => {
    const week = view()
    const day = view()
    day.setOrder('desc')
    expect(week.order.value).toBe('desc')
  })

  it('follows a change made in another window, and a removed choice falls back to "asc"', () => {
    const { order } = view()
    otherWindowWrites('desc')
    expect(order.value).toBe('desc')
    otherWindowWrites(null)
    expect(order.value).toBe('asc')
  })

  it('picks up what another window stored while no view was open', () => {
    view()
    scopes.splice(0).forEach((scope) => scope.stop())
    localStorage.setItem(TIME_AXIS_ORDER_KEY, 'desc')
    expect(view().order.value).toBe('desc')
  })

  it('ignores other keys', () => {
    const { order } = view()
    window.dispatchEvent(new StorageEvent('storage', { key: 'something-else', newValue: 'desc' }))
    expect(order.value).toBe('asc')
  })
})
