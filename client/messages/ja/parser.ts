import type { MessageTree } from '../types'

// Texts of the one-sentence time parser and of the capture preview's length rules.
export default {
  timeParser: {
    errors: {
      emptyInput: '入力が空です',
      missingContent: '活動内容がありません',
      endNotAfterStart: '終了時刻は開始時刻より後にしてください',
      openStartOnly: '開始時刻のみです',
      unrecognisedTime: '時刻の形式を認識できません',
      skippedTime: 'この時刻は現在のタイムゾーンに存在しません。別の時刻を選択してください',
    },
    openStartHint:
      '{time} から開始：保存後は「進行中」と表示されます。終わったら「終了」を押して終了時刻を入れてください',
    duration: {
      hours: '{hours}時間',
      minutes: '{minutes}分',
      hoursMinutes: '{hours}時間{minutes}分',
    },
  },
  timeRecord: {
    input: {
      tooLong:
        '記録の内容が長すぎます（{count}文字）。上限は500文字です。複数の記録に分けるか、内容を短くしてください。',
      contentOnly: '活動内容を入力してください！タグだけでは足りません。何をしたかを書いてください 😊',
      contentWarning: '内容が長めです（{count}文字）。400文字以内にまとめることをおすすめします',
    },
  },
} satisfies MessageTree
