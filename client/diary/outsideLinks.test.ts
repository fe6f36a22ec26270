import { afterEach, describe, expect, it, vi } from 'vitest'
import { openLinksOutside } from './outsideLinks'

afterEach(() => {
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('links inside a review', () => {
  it.each([
    ['an outside page', 'https://example.org/a', 'https://example.org/a'],
    ['a mail address', 'mailto:a@example.org', 'mailto:a@example.org'],
    ['a page of the app', '/todo', null],
    ['a script address', 'javascript:alert(1)', null],
  ])('%s never replaces the page; outside ones open in a new window', (_name, href, opened) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null)
    document.body.innerHTML = `<div id="review"><p><a href="${href}"><strong>链接</strong></a></p></div>`
    const review = document.getElementById('review')!
    review.addEventListener('click', openLinksOutside)
    const click = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 })
    review.querySelector('strong')!.dispatchEvent(click)
    expect(click.defaultPrevented).toBe(true)
    if (opened) expect(open).toHaveBeenCalledWith(opened, '_blank', 'noopener,noreferrer')
    else expect(open).not.toHaveBeenCalled()
  })
})
