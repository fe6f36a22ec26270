import type { MessageTree } from '../types'

export default {
  desktopService: {
    title: 'ローカルサービスを利用できません',
    portTaken:
      'ポート 3000 は別のプログラムが使用中で、このコンピューター上のあなたの栗舟サービスであることを証明できません。パスワードとサインイン情報を守るため、アプリはそのプログラムに何も送信しません。',
    failed: 'ローカルサービスを起動できませんでした：{detail}',
    consequence:
      '栗舟はローカルサービスなしで動作しています。現在サインインできず、ローカルの記録と ToDo も読み込めませんが、データは失われていません。ポートを使用しているプログラムを終了するか問題を解決してから、栗舟を再起動してください。',
    dismiss: '了解',
  },
} satisfies MessageTree
