// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { isCustomised, normaliseAllPrefs } from './aiSummaryPrefs'
import { avatarFileProblem, deletionEmailMatches, passwordFormProblem } from './passwordForm'
import { activeGroup, deepLinkOf } from './settingsGroups'
import { hoursFromBeijing, sampleClock } from './timeZones'

describe('deep links', () => {
  it.each([
    [{ tab: 'api' }, { group: 'connect', anchor: 'stg-api' }],
    [
      { section: 'profile', tab: 'api' },
      { group: 'account', anchor: null },
    ],
    [{ tab: 'security' }, { group: 'account', anchor: 'stg-security' }],
    [{ section: 'feedback' }, { group: 'about', anchor: 'stg-feedback' }],
    [{ tab: 'nowhere' }, null],
  ])('%j selects %j', (query, link) => {
    expect(deepLinkOf(query)).toEqual(link)
  })

  it('the index follows the group nearest the top of the visible band', () => {
    const tops = [
      { id: 'account' as const, top: -400 },
      { id: 'look' as const, top: 100 },
      { id: 'habit' as const, top: 600 },
    ]
    expect(activeGroup(tops, 1000)).toBe('look')
    expect(activeGroup([{ id: 'about' as const, top: 500 }], 1000)).toBe('about')
  })

  it('at the end of the page the last group in sight is chosen, though it never reaches the band', () => {
    const tops = [
      { id: 'ai' as const, top: -300 },
      { id: 'connect' as const, top: 120 },
      { id: 'about' as const, top: 640 },
    ]
    expect(activeGroup(tops, 1000, false)).toBe('connect')
    expect(activeGroup(tops, 1000, true)).toBe('about')
  })
})

describe('time zone preview', () => {
  it.each([
    ['Asia/Shanghai', '17:00', 0],
    ['Europe/London', '09:00', -8],
    ['America/New_York', '04:00', -13],
    ['Asia/Tokyo', '18:00', 1],
    ['Mars/Olympus', '--:--', null],
  ])('%s reads %s, %s hours from Beijing', (zone, clock, hours) => {
    expect(sampleClock(zone, 'en')).toBe(clock)
    expect(hoursFromBeijing(zone)).toBe(hours)
  })
})

describe('forms', () => {
  it.each([
    [
      { hasPassword: true, current: '', next: 'abcdef', confirm: 'abcdef' },
      'settingsPage.password.currentRequired',
    ],
    [{ hasPassword: false, current: '', next: '', confirm: '' }, 'settingsPage.password.newRequired'],
    [{ hasPassword: false, current: '', next: 'abc', confirm: 'abc' }, 'settingsPage.password.tooShort'],
    [
      { hasPassword: true, current: 'x', next: 'abcdef', confirm: 'abcdeg' },
      'settingsPage.password.mismatch',
    ],
    [{ hasPassword: true, current: 'x', next: 'abcdef', confirm: 'abcdef' }, null],
  ])('password form %j → %s', (form, problem) => {
    expect(passwordFormProblem(form)).toBe(problem)
  })

  it('an avatar of 5.2 MB is refused naming 5.2, and only pictures are taken', () => {
    expect(avatarFileProblem({ type: 'image/png', size: 5.2 * 1024 * 1024 })).toEqual({
      key: 'settingsPage.profile.tooLarge',
      values: { n: '5.2' },
    })
    expect(avatarFileProblem({ type: 'text/plain', size: 10 })?.key).toBe('settingsPage.profile.imageOnly')
    expect(avatarFileProblem({ type: 'image/jpeg', size: 5 * 1024 * 1024 })).toBeNull()
  })

  it('a deletion confirmation in upper case with blanks matches a lower-case address', () => {
    expect(deletionEmailMatches('  ME@Example.COM ', 'me@example.com')).toBe(true)
    expect(deletionEmailMatches('you@example.com', 'me@example.com')).toBe(false)
  })

  it('an unknown tone shows and saves as default; a long custom text is cut to 300', () => {
    const prefs = normaliseAllPrefs({ daily: { tone: 'poetic', custom: 'x'.repeat(400) }, weekly: 'nope' })
    expect(prefs.daily.tone).toBe('default')
    expect(prefs.daily.custom).toHaveLength(300)
    expect(isCustomised(prefs.daily)).toBe(true)
    expect(isCustomised(prefs.weekly)).toBe(false)
  })
})
