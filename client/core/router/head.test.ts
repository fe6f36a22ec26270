import { beforeEach, describe, expect, it } from 'vitest'
import { applyHead, headForPath } from './head'

const ORIGIN = 'https://velmoria.example'

beforeEach(() => {
  document.head.innerHTML = ''
})

describe('page head', () => {
  it.each([
    ['/', 'Velmoria 栗舟｜时间记录、待办清单与日记复盘', 'index,follow', `${ORIGIN}/`],
    ['/Help/', '帮助与教程｜Velmoria 栗舟', 'index,follow', `${ORIGIN}/help`],
    ['/login', '登录或注册｜Velmoria 栗舟', 'index,follow', `${ORIGIN}/login`],
    ['/guide//', '新手指南｜Velmoria 栗舟', 'index,follow', `${ORIGIN}/guide`],
    ['/settings', 'Velmoria 栗舟', 'noindex,follow', null],
  ])('%s gets %s, %s and canonical %s', (path, title, robots, canonical) => {
    const head = headForPath(path, ORIGIN)
    expect([head.title, head.robots, head.canonical]).toEqual([title, robots, canonical])
  })

  it('a page without canonical address removes the link and og:url an earlier page left', () => {
    applyHead(headForPath('/help', ORIGIN))
    expect(document.querySelector('link[rel="canonical"]')?.getAttribute('href')).toBe(`${ORIGIN}/help`)
    applyHead(headForPath('/settings', ORIGIN))
    expect(document.title).toBe('Velmoria 栗舟')
    expect(document.querySelector('link[rel="canonical"]')).toBeNull()
    expect(document.querySelector('meta[property="og:url"]')).toBeNull()
    expect(document.querySelector('meta[name="robots"]')?.getAttribute('content')).toBe('noindex,follow')
  })

  it('keeps only the first canonical link and updates the meta elements in place', () => {
    document.head.innerHTML =
      '<link rel="canonical" href="/a"><link rel="canonical" href="/b"><meta name="description" content="old">'
    applyHead(headForPath('/guide', ORIGIN))
    applyHead(headForPath('/login', ORIGIN))
    expect(document.querySelectorAll('link[rel="canonical"]')).toHaveLength(1)
    expect(document.querySelectorAll('meta[name="description"]')).toHaveLength(1)
    expect(document.querySelector('meta[property="og:title"]')?.getAttribute('content')).toBe(
      '登录或注册｜Velmoria 栗舟',
    )
    expect(document.querySelector('meta[property="og:url"]')?.getAttribute('content')).toBe(`${ORIGIN}/login`)
  })
})
