import { describe, expect, it } from 'vitest'
import { formatSize, readCopies } from './copies'

describe('the copies the settings page lists', () => {
  it('keeps well-formed copies, newest day first, and drops anything else', () => {
    const copies = readCopies({
      copies: [
        { name: 'daily-2027-01-02.db', kind: 'daily', day: '2027-01-02', bytes: 10 },
        { name: 'weekly-2027-01-04.db', kind: 'weekly', day: '2027-01-04', bytes: 10 },
        { name: 'before-update-2027-01-04T090000.db', kind: 'beforeUpdate', day: '2027-01-04', bytes: 10 },
        { name: 'x.db', kind: 'mystery', day: '2027-01-05', bytes: 1 },
        { name: 'y.db', kind: 'daily', day: 'soon', bytes: 1 },
        { name: 3, kind: 'daily', day: '2027-01-05', bytes: 1 },
        null,
      ],
    })
    expect(copies.map((copy) => copy.name)).toEqual([
      'weekly-2027-01-04.db',
      'before-update-2027-01-04T090000.db',
      'daily-2027-01-02.db',
    ])
    expect(readCopies(null)).toEqual([])
    expect(readCopies({ copies: 'none' })).toEqual([])
  })

  it.each([
    [512, 'en', '512 byte'],
    [1536, 'en', '1.5 kB'],
    [5 * 1024 * 1024, 'en', '5 MB'],
    [-3, 'en', '0 byte'],
  ])('%d bytes read as %s in %s', (bytes, locale, text) => {
    expect(formatSize(bytes, locale)).toBe(text)
  })
})
